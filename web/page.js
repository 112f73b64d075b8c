// SPDX-License-Identifier: MIT
// The page's own script: the terminal, the keys, the bell, and the program
// started again after it ends. Terminal (xterm.js) and createYoji (the
// program, yoji-hantei.js) are defined before it in the same script.
(function () {
  'use strict';

  // What the keys of the keyboard send, as a terminal sends them: the
  // keypad's keys send the same.
  var KEYPAD = { BS: '\x7f', '←': '\x1b[D', Return: '\r' };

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
  term.open(box);

  // The program's keyboard: bytes waiting, and the program's wait, if any.
  var keys = [];
  var waiting = null;
  var broken = false; // Ctrl-C: input ends for the program
  var running = false;
  var encoder = new TextEncoder();

  function wake(result) {
    if (!waiting) return;
    var w = waiting;
    waiting = null;
    clearTimeout(w.timer);
    w.done(result);
  }

  var host = {
    wait: function (timeoutMs, done) {
      if (broken) return done(-1);
      if (keys.length > 0) return done(1);
      waiting = { done: done, timer: 0 };
      if (timeoutMs >= 0) waiting.timer = setTimeout(function () { wake(0); }, timeoutMs);
    },
    take: function (capacity) {
      return Uint8Array.from(keys.splice(0, capacity));
    },
    discard: function () {
      keys.length = 0;
    },
    write: function (bytes) {
      term.write(bytes);
    },
    // The result card (card.js): a new run clears it, a judged record shows it.
    entryStarted: function () { window.yojiCard.clear(); },
    judged: function (sex, age, height, weight) { window.yojiCard.show(sex, age, height, weight); },
  };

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
    var bytes = encoder.encode(text);
    for (var i = 0; i < bytes.length; ++i) keys.push(bytes[i]);
    wake(1);
  }

  function start() {
    running = true;
    broken = false;
    keys.length = 0;
    endedNote.hidden = true;
    window.yojiCard.clear();
    term.reset();
    term.focus();
    createYoji({ host: host }).then(function (program) {
      return program.ccall('yoji_run', 'number', ['number'], [1], { async: true });
    }).then(function () {
      running = false;
      endedNote.hidden = false;
    });
  }

  // The bell: a short tone and a brief flash of the screen.
  var audio = null;
  var bells = 0;
  function ring() {
    ++bells;
    screen.classList.add('flash');
    setTimeout(function () { screen.classList.remove('flash'); }, 120);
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

  // The screen as wide as the window allows, up to its natural size.
  var natural = null;
  function fit() {
    if (!natural) natural = { width: box.offsetWidth, height: box.offsetHeight };
    var room = document.documentElement.clientWidth - 20;
    var scale = Math.min(1, room / natural.width);
    box.style.transform = 'scale(' + scale + ')';
    screen.style.width = Math.floor(natural.width * scale) + 'px';
    screen.style.height = Math.floor(natural.height * scale) + 'px';
  }

  term.onData(type);
  // For the figures: when the first screen has been drawn.
  var firstWrite = term.onWriteParsed(function () {
    firstWrite.dispose();
    performance.mark('yoji-first-screen');
  });
  term.onBell(ring);
  document.getElementById('keypad').addEventListener('click', function (event) {
    var button = event.target.closest('button');
    if (!button) return;
    var key = button.getAttribute('data-key');
    type(KEYPAD[key] || key);
  });
  // Keeps the keyboard's focus on the terminal when a key of the keypad is pressed.
  document.getElementById('keypad').addEventListener('mousedown', function (event) {
    event.preventDefault();
  });
  // On a touch screen, a tap on the ended screen starts the program again.
  screen.addEventListener('click', function () {
    if (!running) start();
  });
  window.addEventListener('resize', fit);

  // For the tests and the curious: the terminal and whether the program runs.
  window.yoji = {
    terminal: term,
    running: function () { return running; },
    bells: function () { return bells; },
  };

  fit();
  start();
})();
