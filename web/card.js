// SPDX-License-Identifier: MIT
// The result card: when the program judges a child, the figures of the
// three standards and the chart, beside the terminal. Its numbers and its
// chart come from the module's own functions (yoji_card_json and
// yoji_chart_svg, the batch and chart code of yoji-judge), in the page
// tools' module, which holds no program (window.yojiTools, page.js).
//
// window.yojiCard:
//   tools()                          a promise of the page tools' module (classlist.js uses it too)
//   show(sex, age, height, weight)   shows the card of a judged child (sex 1 boy, 2 girl)
//   clear()                          hides it: a new run
//   text()                           the card as plain text, as 「コピー」 copies it
//   chartInto(box, switcher, draw)   a chart with its 2023/2000/1997 switch (a promise)
//   el(name, attributes, children)   a new element
(function () {
  'use strict';

  var card = document.getElementById('card');
  var shown = null; // the card's figures, while it shows
  var serial = 0; // the show() or clear() last asked, so that a late answer is dropped

  // Returns the promise of the page tools' module (page.js makes it once).
  function tools() {
    return window.yojiTools();
  }

  // Returns an element with its attributes and children (strings become text).
  function el(name, attributes, children) {
    var node = document.createElement(name);
    Object.keys(attributes || {}).forEach(function (key) { node.setAttribute(key, attributes[key]); });
    (children || []).forEach(function (child) {
      node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
    });
    return node;
  }

  var CHUNK = 1500; // points drawn in one go

  // Resolves after the page has drawn a frame and handled its events.
  function nextFrame() {
    return new Promise(function (resolve) {
      requestAnimationFrame(function () { setTimeout(resolve, 0); });
    });
  }

  // Puts the SVG document text into box, sized by the box; a chart of many
  // points is drawn a frame at a time, its bands first. Resolves once every
  // point is in, or as soon as stale() is true.
  function placeSvg(box, text, stale) {
    // The writer puts each point on a line of its own, in its panel's group.
    var skeleton = [];
    var groups = [];
    text.replace(/^<\?xml[^>]*>\s*/, '').split('\n').forEach(function (line) {
      if (/^<g class="(points|edge-points)"/.test(line)) groups.push([]);
      if (groups.length > 0 && line.lastIndexOf('<circle', 0) === 0) groups[groups.length - 1].push(line);
      else skeleton.push(line);
    });
    box.innerHTML = skeleton.join('\n');
    var svg = box.querySelector('svg');
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    svg.setAttribute('role', 'img');
    var title = svg.querySelector('title');
    if (title) svg.setAttribute('aria-label', title.textContent);
    var targets = svg.querySelectorAll('g.points, g.edge-points');
    var jobs = [];
    groups.forEach(function (points, i) {
      for (var at = 0; at < points.length; at += CHUNK) jobs.push([targets[i], points.slice(at, at + CHUNK).join('')]);
    });
    var count = groups.reduce(function (n, points) { return n + points.length; }, 0);
    if (count <= CHUNK) { // few: at once
      jobs.forEach(function (job) { job[0].insertAdjacentHTML('beforeend', job[1]); });
      return Promise.resolve();
    }
    return jobs.reduce(function (done, job) {
      return done.then(function () {
        if (stale()) return null;
        job[0].insertAdjacentHTML('beforeend', job[1]);
        return nextFrame();
      });
    }, nextFrame());
  }

  // Fills box with the chart draw(year) returns (SVG text), and switcher with
  // the buttons that change its standard; 2023 first. Resolves once it is drawn.
  function chartInto(box, switcher, draw) {
    var years = [2023, 2000, 1997];
    var picked = 0;
    switcher.textContent = '';
    years.forEach(function (year) {
      var button = el('button', { type: 'button', 'data-year': String(year), 'aria-pressed': 'false' },
        [year + '年']);
      button.addEventListener('click', function () { pick(year); });
      switcher.appendChild(button);
    });
    function pick(year) {
      var mine = ++picked;
      box.setAttribute('data-year', String(year));
      switcher.querySelectorAll('button').forEach(function (b) {
        b.setAttribute('aria-pressed', String(b.getAttribute('data-year') === String(year)));
      });
      return placeSvg(box, draw(year), function () { return mine !== picked || !box.isConnected; });
    }
    return pick(2023);
  }

  var SEX = { boy: '男の子', girl: '女の子' };
  var STANDARDS = [
    { key: '1997', name: '1997年 標準体重表', note: 'このプログラムの判定' },
    { key: '2000', name: '2000年 乳幼児身体発育調査', note: '' },
    { key: '2023', name: '2023年 乳幼児身体発育調査', note: '今日の基準' },
  ];
  var ADVICE = '医療機関での診察をおすすめします';

  // Returns a figure with its unit, or a dash for none (out of range).
  function withUnit(figure, unit) {
    return figure === '' ? '—' : figure + ' ' + unit;
  }

  // The rows of the card's table: [standard, standard weight, degree, class].
  function rowsOf(c) {
    return STANDARDS.map(function (s) {
      var degree = s.key === '1997' ? '—' : withUnit(c['degree_' + s.key], '%');
      return [s, withUnit(c['standard_weight_' + s.key], 'kg'), degree, c['class_' + s.key]];
    });
  }

  // Returns the child's sex, age, height and weight as words.
  function childLine(c) {
    return [SEX[c.sex], c.age === null ? null : c.age + '歳', '身長 ' + c.height + ' cm',
      '体重 ' + c.weight + ' kg'].filter(Boolean);
  }

  // Returns the card as plain text, '' when none shows.
  function text() {
    if (!shown) return '';
    var c = shown.figures;
    var lines = ['幼児の肥満度の判定', childLine(c).join('  '), ''];
    rowsOf(c).forEach(function (r) {
      lines.push(r[0].name + ': 標準体重 ' + r[1] + '、肥満度 ' + r[2] + '、判定 ' + r[3]);
    });
    if (c.see_doctor) lines.push('', ADVICE);
    lines.push('', 'この判定はめやすです。診断ではありません。');
    return lines.join('\n') + '\n';
  }

  // Fills the card with the figures c of a child, and its chart from module.
  function render(module, c, sex, height, weight) {
    card.textContent = '';
    card.appendChild(el('h2', {}, ['判定の結果']));
    var child = el('dl', { class: 'card-child' });
    [['性別', SEX[c.sex]], ['年齢', c.age === null ? '—' : c.age + '歳'],
      ['身長', c.height + ' cm'], ['体重', c.weight + ' kg']].forEach(function (pair) {
      child.appendChild(el('div', {}, [el('dt', {}, [pair[0]]), el('dd', {}, [pair[1]])]));
    });

    var body = el('tbody');
    rowsOf(c).forEach(function (r) {
      var head = el('th', { scope: 'row' }, [r[0].name]);
      if (r[0].note) head.appendChild(el('small', {}, [r[0].note]));
      // The roles keep the table a table for screen readers where a narrow
      // card lays its rows out as blocks; data-label heads each cell there.
      head.setAttribute('role', 'rowheader');
      body.appendChild(el('tr', { 'data-standard': r[0].key, role: 'row' }, [
        head,
        el('td', { class: 'weight', role: 'cell', 'data-label': '標準体重' }, [r[1]]),
        el('td', { class: 'degree', role: 'cell', 'data-label': '肥満度' }, [r[2]]),
        el('td', { class: 'class', role: 'cell', 'data-label': '判定' }, [r[3]]),
      ]));
    });
    var main = el('div', { class: 'card-main' }, [child]);
    var layout = el('div', { class: 'card-body' }, [main]);
    card.appendChild(layout);
    main.appendChild(el('table', { class: 'card-standards', role: 'table' }, [
      el('caption', {}, ['基準ごとの標準体重・肥満度・判定']),
      el('thead', { role: 'rowgroup' }, [el('tr', { role: 'row' }, ['基準', '標準体重', '肥満度', '判定'].map(function (h) {
        return el('th', { scope: 'col', role: 'columnheader' }, [h]);
      }))]),
      body,
    ]));
    body.setAttribute('role', 'rowgroup');
    if (c.see_doctor) main.appendChild(el('p', { class: 'card-advice' }, [ADVICE]));

    var switcher = el('div', { class: 'chart-switch', role: 'group', 'aria-label': 'グラフの基準' });
    var box = el('div', { class: 'card-chart' });
    layout.appendChild(el('figure', { class: 'card-figure' }, [switcher, box,
      el('figcaption', {}, ['身長と体重の位置 (●がお子さん)'])]));
    chartInto(box, switcher, function (year) {
      return module.UTF8ToString(module._yoji_chart_svg(year, sex, height, weight));
    });

    var copied = el('span', { class: 'card-copied', role: 'status' });
    var copy = el('button', { type: 'button', class: 'card-copy' }, ['コピー']);
    copy.addEventListener('click', function () {
      copyText(text()).then(function () { copied.textContent = 'コピーしました'; },
        function () { copied.textContent = 'コピーできませんでした'; });
    });
    var print = el('button', { type: 'button', class: 'card-print' }, ['印刷']);
    print.addEventListener('click', function () { window.print(); });
    main.appendChild(el('div', { class: 'card-actions' }, [copy, print, copied]));
    main.appendChild(el('p', { class: 'card-note' },
      ['この判定はめやすです。診断ではありません。気になるときは医師か保健師にご相談ください。']));
    card.hidden = false;
  }

  // Copies text to the clipboard; through a selected text area where the
  // clipboard's interface is missing or refused.
  function copyText(value) {
    function bySelection() {
      var area = el('textarea', { readonly: '', class: 'card-copy-area' });
      area.value = value;
      document.body.appendChild(area);
      area.select();
      var ok = document.execCommand('copy');
      area.remove();
      return ok ? Promise.resolve() : Promise.reject(new Error('copy refused'));
    }
    if (!navigator.clipboard) return bySelection();
    return navigator.clipboard.writeText(value).catch(bySelection);
  }

  // Shows the card of a judged child once the module has its figures; a later show or clear wins.
  function show(sex, age, height, weight) {
    var asked = ++serial;
    tools().then(function (module) {
      if (asked !== serial) return;
      var figures = JSON.parse(module.UTF8ToString(module._yoji_card_json(sex, age, height, weight)));
      shown = { figures: figures };
      render(module, figures, sex, height, weight);
    });
  }

  // Hides and empties the card.
  function clear() {
    ++serial;
    shown = null;
    card.hidden = true;
    card.textContent = '';
  }

  window.yojiCard = { tools: tools, show: show, clear: clear, text: text, chartInto: chartInto, el: el };
})();
