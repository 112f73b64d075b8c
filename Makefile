# Wraps the CMake presets. `make` builds, `make run` builds the program and
# starts it, `make test` builds everything and runs every test; both install
# what they need first (tools/install-deps).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all build run test deps clang asan install fuzz bench clean windows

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

test: deps build windows
	ctest --preset release
	ctest --preset windows

clang: deps
	cmake --preset clang >/dev/null
	cmake --build --preset clang -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

install: build
	cmake --install build --prefix $(PREFIX)

fuzz:
	fuzz/run

bench:
	bench/run

clean:
	rm -rf build build-debug build-clang build-gcc build-asan build-fuzz build-bench build-windows

# The Windows edition, cross-built: build-windows/yoji-hantei.exe and
# build-windows/yoji-hantei-<version>-win64.zip, with its tests (run under
# wine by make test).
windows:
	tools/install-deps windows
	cmake --preset windows >/dev/null
	MAKEFLAGS=--no-print-directory cmake --build --preset windows -j $(JOBS)
	cd build-windows && cpack -G ZIP >/dev/null
	@ls build-windows/yoji-hantei.exe build-windows/yoji-hantei-*-win64.zip
