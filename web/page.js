// SPDX-License-Identifier: MIT
// The page's own script: the terminal, the keys, the bell, and the program
// started again after it ends. Terminal (xterm.js), createYoji (the
// program, yoji-hantei.js), createYojiTools (the page tools, yoji-tools.js),
// YojiOutput (output.js) and YojiLayout (layout.js) are defined before it in
// the same script.
(function () {
  'use strict';

  document.getElementById('stage').hidden = false;
  // What the first screen does not need, the notes and the class list below
  // the stage, is laid out only after it (showRest).
  var deferred = [document.getElementById('notes'), document.getElementById('classlist')];
  deferred.forEach(function (section) { section.hidden = true; });
  // The page is taller than the window once they show: its scroll bar is
  // there from the start, so that the terminal's scale does not change when they come.
  document.documentElement.style.overflowY = 'scroll';
  // The program's WebAssembly (base64 in #yoji-wasm), compiled at once, not
  // in the background: the program then writes its first screen in the same
  // task as this script, before the page's first frame can come (its
  // functions are compiled when first called).
  var host = {};
  var compiled = new WebAssembly.Module(decodeBase64(document.getElementById('yoji-wasm').textContent));
  // Returns the promise of an instance of the program's module.
  function makeProgram() {
    return createYoji({
      host: host,
      instantiateWasm: function (imports, received) {
        received(new WebAssembly.Instance(compiled, imports), compiled);
        return {};
      },
    });
  }
  // Returns the promise of the one instance of the page tools' module (the
  // card's and the class list's, createYojiTools), made once: its
  // WebAssembly (base64 in #yoji-tools-wasm, after this script) is read
  // once the page is parsed, and compiled in the background.
  var tools = null;
  window.yojiTools = function () {
    if (tools) return tools;
    tools = new Promise(function (resolve) {
      if (document.readyState !== 'loading') resolve();
      else document.addEventListener('DOMContentLoaded', function () { resolve(); });
    }).then(function () {
      return WebAssembly.compile(decodeBase64(document.getElementById('yoji-tools-wasm').textContent));
    }).then(function (module) {
      return createYojiTools({
        instantiateWasm: function (imports, received) {
          WebAssembly.instantiate(module, imports).then(function (instance) { received(instance, module); });
          return {};
        },
      });
    });
    return tools;
  };

  // What the keys of the keyboard send, as a terminal sends them: the
  // keypad's keys send the same.
  var KEYPAD = { BS: '\x7f', '←': '\x1b[D', Return: '\r' };
  // How long the program runs at a time while keys wait (a paste), before the page answers again.
  var SLICE_MS = 25;
  // Bells closer together than this merge into one tone and one flash.
  var BELL_MERGE_MS = 100;

  var term = new Terminal({
    cols: 80,
    rows: 24,
    scrollback: 0,
    convertEol: true, // a line feed starts the next line, as a terminal's output does
    screenReaderMode: true,
    fontFamily: '"MS Gothic", "Noto Sans Mono CJK JP", "IPAGothic", "Osaka-Mono", monospace',
    fontSize: 16,
    theme: { background: '#000000', foreground: '#e5e5e5' },
  });
  var screen = document.getElementById('screen');
  var box = document.getElementById('terminal');
  var endedNote = document.getElementById('ended');
  var keypad = document.getElementById('keypad');
  term.open(box);

  // The program's keyboard: bytes waiting (queue[head..tail)), and the program's wait, if any.
  var queue = new Uint8Array(1024);
  var head = 0;
  var tail = 0;
  var waiting = null;
  var broken = false; // Ctrl-C: input ends for the program
  var running = false;
  var started = false;
  var sliceStart = 0;
  var encoder = new TextEncoder();
  var output = new YojiOutput.Output(term, function (count) { bell(count); });

  function push(bytes) {
    if (tail + bytes.length > queue.length) {
      var left = queue.subarray(head, tail);
      var next = tail - head + bytes.length > queue.length ? new Uint8Array(2 * (tail - head + bytes.length)) : queue;
      next.set(left);
      queue = next;
      tail -= head;
      head = 0;
    }
    queue.set(bytes, tail);
    tail += bytes.length;
  }

  // Returns the bytes of base64 text.
  function decodeBase64(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // Runs f in a task of its own, soon: the page answers in between.
  var laterQueue = [];
  var channel = new MessageChannel();
  channel.port1.onmessage = function () { laterQueue.shift()(); };
  function later(f) {
    laterQueue.push(f);
    channel.port2.postMessage(0);
  }

  // Resumes the waiting program with result, in a slice of its own.
  function resume(done, result) {
    sliceStart = performance.now();
    done(result);
  }

  function wake(result) {
    if (!waiting) return;
    var w = waiting;
    waiting = null;
    clearTimeout(w.timer);
    resume(w.done, result);
  }

  Object.assign(host, {
    wait: function (timeoutMs, done) {
      if (broken) return done(-1);
      output.flush();
      if (tail > head) {
        // Keys wait, but the slice is over: the page's turn first.
        later(function () { output.whenDrained(function () { resume(done, broken ? -1 : 1); }); });
        return;
      }
      waiting = { done: done, timer: 0 };
      if (timeoutMs >= 0) waiting.timer = setTimeout(function () { wake(0); }, timeoutMs);
    },
    take: function (capacity) {
      // Nothing once the slice is over: the program waits, and wait yields.
      if (performance.now() - sliceStart > SLICE_MS) return new Uint8Array(0);
      var n = Math.min(capacity, tail - head);
      var bytes = queue.subarray(head, head + n);
      head += n;
      if (head === tail) head = tail = 0;
      return bytes;
    },
    discard: function () {
      head = tail = 0;
    },
    write: function (bytes) {
      output.write(bytes);
    },
    // The result card (card.js): a new run clears it, a judged record shows it.
    entryStarted: function () { window.yojiCard.clear(); },
    judged: function (sex, age, height, weight) { window.yojiCard.show(sex, age, height, weight); },
  });

  // Hands typed text (UTF-8 after encoding) to the program; Ctrl-C ends it.
  // Once it has ended, any key starts it again.
  function type(text) {
    if (!running) {
      start();
      return;
    }
    if (text.indexOf('\x03') >= 0) {
      broken = true;
      wake(-1);
      return;
    }
    push(encoder.encode(text));
    wake(1);
  }

  function start() {
    running = true;
    broken = false;
    head = tail = 0;
    output.clear();
    endedNote.hidden = true;
    window.yojiCard.clear();
    // The first run finds the terminal as it was made, and takes the focus
    // once its first screen is parsed.
    if (started) {
      term.reset();
      term.focus();
    }
    started = true;
    var module = makeProgram();
    module.then(function (program) {
      sliceStart = performance.now();
      return program.ccall('yoji_run', 'number', ['number'], [1], { async: true });
    }).then(function () {
      output.flush();
      running = false;
      endedNote.hidden = false;
      layout.fit();
    });
  }

  // The bell: a short tone and a brief flash of the screen; count bells at once, or close together, make one.
  var audio = null;
  var bells = 0;
  var tones = 0;
  var lastBell = -Infinity;
  var flashTimer = 0;
  function bell(count) {
    bells += count;
    var now = performance.now();
    var merged = now - lastBell < BELL_MERGE_MS;
    lastBell = now;
    screen.classList.add('flash');
    clearTimeout(flashTimer);
    flashTimer = setTimeout(function () { screen.classList.remove('flash'); }, 120);
    if (merged) return;
    ++tones;
    try {
      if (!audio) audio = new AudioContext();
      var tone = audio.createOscillator();
      var gain = audio.createGain();
      tone.frequency.value = 880;
      gain.gain.setValueAtTime(0.15, audio.currentTime);
      gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.12);
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (e) {
      // No sound here: the flash alone.
    }
  }

  // The screen reader's live region: what it has not read yet, no longer
  // than a screen, so that output costs the same however long the session.
  var LIVE_LIMIT = 80 * 24;
  var live = box.querySelector('.live-region');
  if (live) {
    new MutationObserver(function () {
      var text = live.textContent;
      if (text.length > LIVE_LIMIT) live.textContent = text.slice(text.length - LIVE_LIMIT);
    }).observe(live, { childList: true, characterData: true, subtree: true });
  }

  // Touch screens, where the keypad is the way in: no system keyboard over
  // it, unless its key asks for one.
  var input = box.querySelector('textarea');
  var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  var keyboardKey = keypad.querySelector('[data-key="keyboard"]');
  function useSystemKeyboard(on) {
    input.setAttribute('inputmode', on ? 'text' : 'none');
    keyboardKey.setAttribute('aria-pressed', on ? 'true' : 'false');
    input.blur();
    term.focus();
  }
  if (coarse && input) {
    keyboardKey.hidden = false;
    useSystemKeyboard(false);
  }

  var layout = new YojiLayout.Layout(document.getElementById('stage'), screen, box, keypad,
    document.getElementById('rotate-hint'));

  term.onData(type);
  // Once the first screen is parsed: the focus, and, for the figures, a mark
  // when it has been drawn.
  var firstWrite = term.onWriteParsed(function () {
    firstWrite.dispose();
    term.focus();
    var firstRender = term.onRender(function () {
      firstRender.dispose();
      performance.mark('yoji-first-screen');
      setTimeout(showRest, 0); // after the frame that shows it
    });
  });
  // Shows what waited for the first screen, and makes the page tools ready.
  function showRest() {
    if (!deferred.length) return;
    deferred.forEach(function (section) { section.hidden = false; });
    deferred = [];
    layout.fit();
    window.yojiTools();
  }
  // A class list dropped or chosen before then: its results show at once.
  document.addEventListener('drop', showRest, true);
  document.addEventListener('change', showRest, true);
  term.onBell(function () { bell(1); });
  keypad.addEventListener('click', function (event) {
    var button = event.target.closest('button');
    if (!button) return;
    var key = button.getAttribute('data-key');
    if (key === 'keyboard') return useSystemKeyboard(input.getAttribute('inputmode') === 'none');
    type(KEYPAD[key] || key);
  });
  // Keeps the keyboard's focus on the terminal when a key of the keypad is pressed.
  keypad.addEventListener('mousedown', function (event) {
    event.preventDefault();
  });
  // On a touch screen, a tap on the ended screen starts the program again.
  screen.addEventListener('click', function () {
    if (!running) start();
  });
  // A click anywhere but the card and the file area gives the focus back to
  // the terminal (a selection of text to copy is left alone).
  document.addEventListener('click', function (event) {
    if (event.target.closest && event.target.closest('#card, #classlist')) return;
    var selection = window.getSelection && window.getSelection();
    if (selection && !selection.isCollapsed) return;
    term.focus();
  });
  window.addEventListener('resize', function () { layout.fit(); });

  // For the tests and the curious: the terminal and whether the program runs.
  window.yoji = {
    terminal: term,
    running: function () { return running; },
    bells: function () { return bells; },
    tones: function () { return tones; },
    scale: function () { return layout.scale; },
    keysWaiting: function () { return tail - head; },
  };

  layout.fit();
  start();
})();
