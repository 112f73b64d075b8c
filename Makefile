# SPDX-License-Identifier: MIT
# Wraps the CMake presets. `make` builds, `make run` builds the program and
# starts it, `make test` builds everything (the web page too) and runs every
# test; both install what they need first (tools/install-deps).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all build run test deps clang asan install fuzz bench clean windows web web-screenshot web-bench

all: build

build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Only the program and sjis-term, with only what building them needs.
run:
	@tools/install-deps --build
	@cmake --preset release >/dev/null
	@MAKEFLAGS=--no-print-directory cmake --build --preset release -j $(JOBS) --target yoji-hantei sjis-term
	@build/bin/sjis-term build/bin/yoji-hantei

deps:
	tools/install-deps

test: deps build windows web
	ctest --preset release -j $(JOBS)
	ctest --preset windows
	ctest --preset web

clang: deps
	cmake --preset clang >/dev/null
	cmake --build --preset clang -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

install: build
	cmake --install build --prefix $(PREFIX)

fuzz:
	fuzz/run

bench:
	JOBS=$(JOBS) bench/run
	$(MAKE) --no-print-directory web-bench

# The web page, build-web/yoji-hantei.html: the program in WebAssembly
# (Debian's emscripten, which tools/install-deps web installs).
web:
	tools/install-deps web
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# The README's screenshot of a result, web/result.png, from headless Chromium.
web-screenshot: web
	node web/screenshot.mjs build-web/yoji-hantei.html web/result.png

# The page's figures against the native program on a pseudo-terminal.
web-bench: web build
	node web/bench.mjs build-web/yoji-hantei.html build/bin/yoji-hantei

clean:
	rm -rf build build-debug build-clang build-gcc build-asan build-fuzz build-bench build-windows build-web

# The Windows edition, cross-built: build-windows/yoji-hantei.exe and
# build-windows/yoji-hantei-<version>-win64.zip, with its tests (run under
# wine by make test).
windows:
	tools/install-deps windows
	cmake --preset windows >/dev/null
	MAKEFLAGS=--no-print-directory cmake --build --preset windows -j $(JOBS)
	cd build-windows && cpack -G ZIP >/dev/null
	@ls build-windows/yoji-hantei.exe build-windows/yoji-judge.exe build-windows/yoji-hantei-*-win64.zip
