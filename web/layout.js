// SPDX-License-Identifier: MIT
// Where the terminal and the keypad stand: both inside the window, the
// keypad beside the terminal or under it, whichever leaves the terminal
// larger, and the terminal scaled to the width and the height left. Where
// that makes its text smaller than 11 CSS px, the hint to turn the device
// stands under it.
var YojiLayout = (function () {
  'use strict';

  var FONT_PX = 16; // the terminal's font size at scale 1
  var HINT_BELOW_PX = 11;
  var MAX_SCALE = 1.5;
  var PAD = 8; // around the stage, as page.css has it
  var GAP = 10; // between the terminal and the keypad
  var BORDER = 4; // the screen's border, both sides

  // stage holds the screen (the terminal box inside) and the keypad; hint is the rotate hint.
  function Layout(stage, screen, box, keypad, hint) {
    this.stage = stage;
    this.screen = screen;
    this.box = box;
    this.keypad = keypad;
    this.hint = hint;
    this.scale = 1;
  }

  // Lays the stage out for the window as it is now.
  Layout.prototype.fit = function () {
    var root = document.documentElement;
    var width = root.clientWidth;
    var height = root.clientHeight;
    // Everything read first, in one layout (the hint's height only where the
    // hint shows, in a second one). The terminal's own size (transforms leave
    // offsetWidth alone) is then set on its box: a box that takes its width
    // from its content would be laid out anew at every glyph the terminal measures.
    var inner = this.box.querySelector('.xterm-screen') || this.box;
    var nw = inner.offsetWidth;
    var nh = inner.offsetHeight;
    if (!nw || !nh) return;
    var top = this.stage.getBoundingClientRect().top + window.scrollY;
    var kw = this.keypad.offsetWidth; // as wide beside the terminal as under it (page.css)
    var kh = this.keypad.offsetHeight;
    this.box.style.width = nw + 'px';
    this.box.style.height = nh + 'px';

    var scaleFor = function (beside, hintRoom) {
      var w = width - 2 * PAD - BORDER - (beside ? kw + GAP : 0);
      var h = height - top - PAD - BORDER - hintRoom - (beside ? 0 : kh + GAP);
      if (beside && kh > height - top - PAD) return 0;
      return Math.min(MAX_SCALE, w / nw, h / nh);
    };
    var beside = scaleFor(true, 0) > scaleFor(false, 0);
    var scale = scaleFor(beside, 0);
    var hinted = scale * FONT_PX < HINT_BELOW_PX;
    if (hinted) {
      this.hint.hidden = false;
      scale = scaleFor(beside, this.hint.offsetHeight + 4);
    }
    scale = Math.max(scale, 0.1);

    this.scale = scale;
    this.hint.hidden = !hinted;
    this.stage.classList.toggle('beside', beside);
    this.box.style.transform = 'scale(' + scale + ')';
    this.screen.style.width = Math.floor(nw * scale) + 'px';
    this.screen.style.height = Math.floor(nh * scale) + 'px';
  };

  return { Layout: Layout, HINT_BELOW_PX: HINT_BELOW_PX, FONT_PX: FONT_PX };
})();
