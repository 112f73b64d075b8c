// SPDX-License-Identifier: MIT
// A class list from a file: opened with the button or dropped on the page,
// read here as a stream (nothing leaves the device) and judged by
// yoji-judge's own batch code in the module (yoji_batch_begin/feed/finish)
// as it comes, a slice at a time so that the page keeps answering. It shows
// the output's rows (the module keeps them, and gives a page of them when
// shown), the count of each class by standard (counted by the module) and
// the chart of every child, and saves the output's bytes as yoji-judge
// writes them (the module keeps them too). card.js comes before it.
//
// window.yojiClassList:
//   open(file)    judges a File (or Blob with a name); a promise of the status
//   output()      the output as a Blob, once judged
(function () {
  'use strict';

  var section = document.getElementById('classlist');
  if (!section) return;
  var fileInput = document.getElementById('classlist-file');
  var openButton = document.getElementById('classlist-open');
  var saveButton = document.getElementById('classlist-save');
  var status = document.getElementById('classlist-status');
  var result = document.getElementById('classlist-result');

  var SLICE = 64 * 1024; // bytes judged in one go
  var BUDGET = 50; // milliseconds of work before the page gets its turn
  var PAGE_ROWS = 100; // rows of the table shown at once
  var RESULT_COLUMNS = 10; // the batch's columns after the input's own
  var EVERY_POINT = 10000; // children up to whom the chart has a point for each (class_list.cpp)

  var outputBlob = null; // the output's bytes, once asked for
  var shownModule = null; // the module holding the list shown
  var table = null; // the module's header, count of rows and counts of each class
  var saveName = '';
  var busy = null;
  var lists = 0; // the count of lists begun: the module holds the last one's

  // Lets the page handle its events, then goes on (no timer clamp).
  function breathe() {
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function () { channel.port1.close(); resolve(); };
      channel.port2.postMessage(0);
    });
  }

  var el = window.yojiCard.el;
  var decoder = new TextDecoder();

  // Returns the text the module returned at pointer at, of its length (no search for its end).
  function textOf(module, at) {
    return decoder.decode(module.HEAPU8.subarray(at, at + module._yoji_text_length()));
  }

  // Judges file after any list being judged; returns a promise of the batch's status.
  function open(file) {
    if (busy) return busy.then(function () { return open(file); });
    busy = run(file).finally(function () { busy = null; });
    return busy;
  }

  // Reads file as a stream and judges each piece as it comes, a slice at a
  // time, then shows it; returns a promise of the status.
  function run(file) {
    outputBlob = null;
    table = null;
    result.hidden = true;
    saveButton.disabled = true;
    saveName = file.name.replace(/\.csv$/i, '') + '-判定.csv';
    status.textContent = file.name + ' を判定しています…';
    var reader = file.stream().getReader();
    var module;
    return window.yojiCard.tools().then(function (got) {
      module = got;
      var pending = []; // the pieces read and not yet judged, the first from at on
      var at = 0;
      var read = 0;
      var judged = 0;
      var begun = false;
      var ended = false;
      // Starts the list on its first 64 KB (whole: the file is no longer).
      function begin(whole) {
        var head = new Uint8Array(Math.min(read, 65536));
        for (var i = 0, to = 0; to < head.length; ++i) {
          head.set(pending[i].subarray(0, head.length - to), to);
          to += pending[i].length;
        }
        module.HEAPU8.set(head, module._yoji_input(head.length));
        ++lists;
        module._yoji_batch_begin(head.length, whole ? 1 : 0, file.size);
        begun = true;
      }
      // Judges what is read a slice at a time until the budget from started is spent; true once all is.
      function judge(started) {
        while (pending.length > 0) {
          if (performance.now() - started >= BUDGET) return false;
          var piece = pending[0].subarray(at, at + SLICE);
          module.HEAPU8.set(piece, module._yoji_input(piece.length));
          module._yoji_batch_feed(piece.length);
          at += piece.length;
          judged += piece.length;
          if (at >= pending[0].length) {
            pending.shift();
            at = 0;
          }
        }
        return true;
      }
      // Judges and reads on for a budget of time, then lets the page have its turn; resolves once all is judged.
      function step() {
        var started = performance.now();
        // Judges what is read, then reads the next piece, or ends the list once the file has no more.
        function go() {
          if (begun && !judge(started)) return breathe().then(step);
          if (ended) {
            module._yoji_batch_finish();
            return null;
          }
          if (begun) status.textContent = file.name + ' を判定しています… ' + Math.floor(100 * judged / Math.max(1, file.size)) + ' %';
          return reader.read().then(function (got) {
            if (got.done) {
              ended = true;
              if (!begun) begin(true);
            } else {
              read += got.value.length;
              pending.push(got.value);
              if (!begun && read >= 65536) begin(false);
            }
            return go();
          });
        }
        return go();
      }
      return step();
    }).then(breathe).then(function () { // the page's turn between the last slice and the showing
      var state = JSON.parse(module.UTF8ToString(module._yoji_batch_status()));
      if (state.failure) {
        status.textContent = file.name + ': ' + state.failure;
        module._yoji_batch_end();
        return state;
      }
      status.textContent = file.name + ': ' + state.summary + ' (' +
        (state.encoding === 'utf-8' ? 'UTF-8' : 'Shift_JIS (CP932)') + ')';
      table = JSON.parse(module.UTF8ToString(module._yoji_batch_table()));
      shownModule = module;
      // The module keeps the list, for the table's pages, until the next one begins.
      return show(module).then(function () {
        saveButton.disabled = false;
        return state;
      });
    });
  }

  // The classes of each standard, in the order of the counts' table: the
  // surveys' name first, the 1997 table's where it differs.
  var CLASSES = [
    ['太りすぎ', '太り過ぎ'], ['やや太りすぎ', 'やや太り過ぎ'], ['太りぎみ', '太りぎみ'],
    ['ふつう', '標準'], ['やせ', 'やせ'], ['やせすぎ', 'やせ過ぎ'], [null, '判定不能'],
    ['範囲外', '範囲外'], ['', ''],
  ];
  var STANDARDS = ['1997', '2000', '2023'];

  // Returns the table of the count of each class by standard.
  function countsTable() {
    var counts = table.counts; // counts[year][class name]; '': a row with an error, not judged
    var body = el('tbody');
    CLASSES.forEach(function (c) {
      var label = c[0] === '' ? ['エラー', '判定なし'] : c[0] === null ? [c[1], '1997年のみ']
        : c[0] === c[1] ? [c[0]] : [c[0], '1997年: ' + c[1]];
      var head = el('th', { scope: 'row' }, [label[0]]);
      if (label[1]) head.appendChild(el('small', {}, [label[1]]));
      var cells = [head];
      STANDARDS.forEach(function (s) {
        var name = s === '1997' ? c[1] : c[0];
        var n = name === null ? '—' : String(counts[s][name] || 0);
        cells.push(el('td', { 'data-standard': s, 'data-class': name === null ? '' : name }, [n]));
      });
      body.appendChild(el('tr', {}, cells));
    });
    return el('table', { class: 'classlist-counts' }, [
      el('caption', {}, ['基準ごとの人数']),
      el('thead', {}, [el('tr', {}, [el('th', { scope: 'col' }, ['判定'])].concat(STANDARDS.map(function (s) {
        return el('th', { scope: 'col' }, [s + '年']);
      })))]),
      body,
    ]);
  }

  // Returns the table of the output's rows, a page of them at a time, with its pager.
  function rowsTable(module) {
    var header = table.header;
    var count = table.rows;
    var box = el('div', { class: 'classlist-rows' });
    var pager = el('div', { class: 'classlist-pager' });
    var rowsTable = el('table', {});
    var inputColumns = header.length - RESULT_COLUMNS;
    rowsTable.appendChild(el('caption', {}, ['判定結果 (' + count + ' 人)']));
    rowsTable.appendChild(el('thead', {}, [el('tr', {}, header.map(function (h) {
      return el('th', { scope: 'col' }, [h]);
    }))]));
    var body = el('tbody');
    rowsTable.appendChild(body);
    var pages = Math.max(1, Math.ceil(count / PAGE_ROWS));
    // The pager's buttons, made once in one go (a list of 100,000 has 1,000); one listener for them all.
    var html = [];
    for (var i = 0; pages > 1 && i < pages; ++i) {
      var first = i * PAGE_ROWS + 1;
      html.push('<button type="button" aria-pressed="false" data-page="' + i + '">' + first + '–' +
        Math.min(count, first + PAGE_ROWS - 1) + '</button>');
    }
    pager.innerHTML = html.join('');
    var buttons = pager.children;
    pager.addEventListener('click', function (event) {
      var b = event.target.closest('button[data-page]');
      if (b) showPage(Number(b.getAttribute('data-page')));
    });
    var shown = -1;
    function showPage(p) {
      body.textContent = '';
      var page = JSON.parse(textOf(module, module._yoji_batch_rows(p * PAGE_ROWS, PAGE_ROWS)));
      page.forEach(function (row) {
        // A row shorter than the header has its results under their own heads.
        var cells = row.slice(0, row.length - RESULT_COLUMNS);
        while (cells.length < inputColumns) cells.push('');
        cells = cells.concat(row.slice(row.length - RESULT_COLUMNS));
        var error = row[row.length - 1] !== '';
        body.appendChild(el('tr', error ? { class: 'row-error' } : {}, cells.map(function (v) {
          return el('td', {}, [v]);
        })));
      });
      if (buttons.length === 0) return;
      if (shown >= 0) buttons[shown].setAttribute('aria-pressed', 'false');
      buttons[p].setAttribute('aria-pressed', 'true');
      shown = p;
    }
    showPage(0);
    box.appendChild(pager);
    box.appendChild(el('div', { class: 'classlist-scroll' }, [rowsTable]));
    return box;
  }

  // Shows the counts, the chart (from module) and the rows; resolves once
  // they are in, or for a list of more than EVERY_POINT rows (whose chart
  // merges near points) once the counts and the rows are, its chart coming after.
  function show(module) {
    result.textContent = '';
    result.appendChild(countsTable());
    var switcher = el('div', { class: 'chart-switch', role: 'group', 'aria-label': 'グラフの基準' });
    var box = el('div', { class: 'classlist-chart' });
    result.appendChild(el('figure', {}, [switcher, box, el('figcaption', {}, ['全員の身長と体重'])]));
    // Each chart is written when first shown, while the module still holds
    // this list's children (2023's, shown first, stays for a later list's wait).
    var charts = {};
    var list = lists;
    function draw(year) {
      if (!(year in charts) && list === lists) charts[year] = textOf(module, module._yoji_batch_chart(year));
      return charts[year] || charts[2023];
    }
    result.appendChild(rowsTable(module));
    result.hidden = false; // before the chart, which is drawn a frame at a time
    if (table.rows <= EVERY_POINT) return window.yojiCard.chartInto(box, switcher, draw);
    breathe().then(function () {
      if (list === lists) window.yojiCard.chartInto(box, switcher, draw);
    });
    return Promise.resolve();
  }

  // Returns the output's bytes as a Blob, copied from the module that holds them.
  function output() {
    if (!outputBlob) {
      var bytes = [];
      if (table && shownModule) {
        var n = shownModule._yoji_batch_output();
        var at = shownModule._yoji_bytes();
        bytes = [shownModule.HEAPU8.subarray(at, at + n)];
      }
      outputBlob = new Blob(bytes, { type: 'text/csv' });
    }
    return outputBlob;
  }

  // Downloads the output as <input name>-判定.csv.
  function save() {
    var url = URL.createObjectURL(output());
    var link = el('a', { href: url, download: saveName });
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  openButton.addEventListener('click', function () { fileInput.click(); });
  fileInput.addEventListener('change', function () {
    if (fileInput.files.length > 0) open(fileInput.files[0]);
    fileInput.value = '';
  });
  saveButton.addEventListener('click', save);
  // A file dropped anywhere on the page.
  document.addEventListener('dragover', function (event) {
    if (!event.dataTransfer || [].indexOf.call(event.dataTransfer.types, 'Files') < 0) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    section.classList.add('dropping');
  });
  document.addEventListener('dragleave', function () { section.classList.remove('dropping'); });
  document.addEventListener('drop', function (event) {
    section.classList.remove('dropping');
    if (!event.dataTransfer || event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    open(event.dataTransfer.files[0]);
    section.scrollIntoView({ block: 'start' });
  });

  window.yojiClassList = { open: open, output: output };
})();
