// SPDX-License-Identifier: MIT
// The host functions main.cpp calls, as an emscripten JS library. Each
// hands on to Module.host, the object the page (or node) passes when it
// creates the module:
//   host.wait(timeoutMs, done)  calls done(1) once keys wait, done(0) when
//                               timeoutMs (>= 0) passed first, done(-1) when
//                               input has ended; at once or later
//   host.take(capacity)         returns up to capacity waiting key bytes
//                               (a Uint8Array) and forgets them
//   host.discard()              drops the waiting key bytes
//   host.write(bytes)           shows screen bytes (a Uint8Array, a copy)
//   host.entryStarted()         optional: a run of the four questions starts
//   host.judged(sex, age, height, weight)
//                               optional: the record judged (sex 1 boy, 2
//                               girl), before its result screen is drawn
mergeInto(LibraryManager.library, {
  yoji_host_wait: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['host'].wait(timeoutMs, wakeUp);
    });
  },
  yoji_host_take: function (buffer, capacity) {
    var bytes = Module['host'].take(capacity);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
  },
  yoji_host_discard: function () {
    Module['host'].discard();
  },
  yoji_host_write: function (bytes, length) {
    Module['host'].write(HEAPU8.slice(bytes, bytes + length));
  },
  yoji_host_entry_started: function () {
    if (Module['host'].entryStarted) Module['host'].entryStarted();
  },
  yoji_host_judged: function (sex, age, height, weight) {
    if (Module['host'].judged) Module['host'].judged(sex, age, height, weight);
  },
});
