// SPDX-License-Identifier: MIT
// The program's output on its way to the terminal: gathered while the
// program runs, handed over when it waits or yields, and, in a flood (a
// long paste answered screen after screen), cut down to its last screen.
//
// A cut drops what a later "clear the screen" (ESC [ 2 J) wipes out anyway:
// only where everything before it is text, line moves, cursor moves, erases,
// colours (SGR), modes and bells, and where the cursor is placed (CUP) right
// after the clear. What the dropped part leaves behind stays: the colours
// it set (as one SGR), the last setting of each mode, and its bells, which
// go to onBells(count) instead of the terminal.
var YojiOutput = (function () {
  'use strict';

  var ESC = 0x1b;
  var SGR_SLOTS = {
    0: null, 1: 'bold', 2: 'dim', 3: 'italic', 4: 'underline', 5: 'blink', 7: 'inverse', 8: 'hidden', 9: 'strike',
    22: 'bold', 23: 'italic', 24: 'underline', 25: 'blink', 27: 'inverse', 28: 'hidden', 29: 'strike', 39: 'fg', 49: 'bg',
  };

  // Returns the slot a plain SGR code sets ('fg', 'bold', ...), null for 0, or undefined if it is not plain.
  function sgrSlot(code) {
    if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) return 'fg';
    if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) return 'bg';
    return SGR_SLOTS[code];
  }

  // What an SGR run leaves: a reset, then the last code of each slot touched.
  function SgrDelta() {
    this.reset = false;
    this.slots = {};
  }
  // Adds one SGR's codes; returns false if one is not plain (then nothing may be cut across it).
  SgrDelta.prototype.add = function (codes) {
    for (var i = 0; i < codes.length; ++i) {
      var code = codes[i];
      var slot = sgrSlot(code);
      if (slot === undefined) return false;
      if (slot === null) {
        this.reset = true;
        this.slots = {};
      } else if (code === 22) {
        this.slots.bold = 22;
        this.slots.dim = 22;
      } else {
        this.slots[slot] = code;
      }
    }
    return true;
  };
  SgrDelta.prototype.text = function () {
    var codes = this.reset ? ['0'] : [];
    // 22 ends both bold and dim: first, so that a later 1 or 2 stands.
    if (this.slots.bold === 22 || this.slots.dim === 22) codes.push('22');
    for (var slot in this.slots) if (this.slots[slot] !== 22) codes.push(String(this.slots[slot]));
    return codes.length === 0 ? '' : '\x1b[' + codes.join(';') + 'm';
  };

  // Reads the CSI at data[i] (data[i] is ESC, data[i + 1] is '['); returns
  // { end, priv, params, final } or null if it is cut off at the end.
  function readCsi(data, i) {
    var j = i + 2;
    var priv = false;
    if (j < data.length && data[j] === 0x3f) { priv = true; ++j; }
    var params = [];
    var value = -1;
    for (; j < data.length; ++j) {
      var c = data[j];
      if (c >= 0x30 && c <= 0x39) {
        value = (value < 0 ? 0 : value * 10) + (c - 0x30);
      } else if (c === 0x3b) {
        params.push(value < 0 ? 0 : value);
        value = -1;
      } else if (c >= 0x40 && c <= 0x7e) {
        params.push(value < 0 ? 0 : value);
        return { end: j + 1, priv: priv, params: params, final: String.fromCharCode(c) };
      } else {
        return { end: j + 1, priv: priv, params: params, final: '?' }; // not a plain CSI
      }
    }
    return null;
  }

  var MOVES = 'HfABCDGdJK';
  // Output longer than this, gathered between two waits of the program, is a flood.
  var FLOOD_BYTES = 1 << 14;

  // Returns data with what its last screen wipes out dropped (see above), and the bells dropped with it.
  function cut(data) {
    var regionStart = 0; // nothing before it may be dropped
    var sgr = new SgrDelta();
    var modes = {};
    var bells = 0;
    var best = null; // the last clear that may stand for everything before it
    var i = 0;
    while (i < data.length) {
      var c = data[i];
      if (c !== ESC) {
        if (c === 0x07) ++bells;
        ++i;
        continue;
      }
      if (i + 1 >= data.length) break;
      var csi = data[i + 1] === 0x5b ? readCsi(data, i) : null;
      if (data[i + 1] === 0x5b && !csi) break; // cut off at the end: it stays, as all after the cut
      if (!csi) {
        // Not a CSI: a barrier.
        regionStart = i + 2;
        sgr = new SgrDelta();
        modes = {};
        bells = 0;
        best = null;
        i += 2;
        continue;
      }
      var plain = false;
      if (csi.priv) {
        plain = (csi.final === 'h' || csi.final === 'l') && csi.params.length === 1;
        if (plain) modes[csi.params[0]] = csi.final;
      } else if (csi.final === 'm') {
        plain = sgr.add(csi.params);
      } else if (MOVES.indexOf(csi.final) >= 0) {
        plain = true;
        if (csi.final === 'J' && csi.params[0] === 2 && i > regionStart && placesCursor(data, csi.end)) {
          best = { at: i, sgr: sgr.text(), modes: modeText(modes), bells: bells };
        }
      }
      if (!plain) {
        regionStart = csi.end;
        sgr = new SgrDelta();
        modes = {};
        bells = 0;
        best = null;
      }
      i = csi.end;
    }
    if (!best) return { data: data, bells: 0 };
    var head = new TextEncoder().encode(best.modes + best.sgr);
    var out = new Uint8Array(regionStart + head.length + (data.length - best.at));
    out.set(data.subarray(0, regionStart), 0);
    out.set(head, regionStart);
    out.set(data.subarray(best.at), regionStart + head.length);
    return { data: out, bells: best.bells };
  }

  // Returns whether the first thing after data[i], colours aside, is a cursor placement (CUP).
  function placesCursor(data, i) {
    while (i < data.length && data[i] === ESC) {
      if (i + 1 >= data.length || data[i + 1] !== 0x5b) return false;
      var csi = readCsi(data, i);
      if (!csi || csi.priv) return false;
      if (csi.final === 'H' || csi.final === 'f') return true;
      if (csi.final !== 'm') return false;
      i = csi.end;
    }
    return false;
  }

  function modeText(modes) {
    var text = '';
    for (var mode in modes) text += '\x1b[?' + mode + modes[mode];
    return text;
  }

  // The output of one program to one terminal (xterm.js); onBells(count) hears the bells a cut dropped.
  function Output(term, onBells) {
    this.term = term;
    this.onBells = onBells;
    this.buffer = new Uint8Array(1 << 16);
    this.length = 0;
    this.unparsed = 0; // bytes handed to the terminal that it has not parsed yet
    this.drained = [];
  }
  // Gathers bytes (a Uint8Array) until the next flush.
  Output.prototype.write = function (bytes) {
    if (this.length + bytes.length > this.buffer.length) {
      var bigger = new Uint8Array(Math.max(this.buffer.length * 2, this.length + bytes.length));
      bigger.set(this.buffer.subarray(0, this.length));
      this.buffer = bigger;
    }
    this.buffer.set(bytes, this.length);
    this.length += bytes.length;
  };
  // Hands what was gathered to the terminal, a flood cut down to its last screen.
  Output.prototype.flush = function () {
    if (this.length === 0) return;
    var view = this.buffer.subarray(0, this.length);
    // A few screens go as they are: only a flood is worth the scan.
    var result = this.length > FLOOD_BYTES ? cut(view) : { data: view, bells: 0 };
    var data = result.data === view ? view.slice() : result.data;
    this.length = 0;
    if (this.buffer.length > 1 << 20) this.buffer = new Uint8Array(1 << 16);
    if (result.bells > 0) this.onBells(result.bells);
    var self = this;
    this.unparsed += data.length;
    this.term.write(data, function () {
      self.unparsed -= data.length;
      if (self.unparsed < 1 << 16) {
        var waiting = self.drained;
        self.drained = [];
        waiting.forEach(function (f) { f(); });
      }
    });
  };
  // Calls f once the terminal has little left to parse.
  Output.prototype.whenDrained = function (f) {
    if (this.unparsed < 1 << 18) f();
    else this.drained.push(f);
  };
  // Forgets what was gathered (the program starts again).
  Output.prototype.clear = function () {
    this.length = 0;
  };

  return { Output: Output, cut: cut };
})();
