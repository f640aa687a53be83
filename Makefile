# The two commands of the README: `make run` and `make test`.
# `make run` installs what building and running need, builds only the
# programs and starts Lumvex; `make test` installs everything, builds the
# programs, tests and benchmarks, and runs every test.
PRESET   ?= default
BUILD    := build/$(PRESET)
JOBS     ?= $(shell nproc)
PROGRAMS := lumvex lumvex-render lumvex-render-qt

.PHONY: run test build programs deps deps-run deb format bench clean web web-run

deps-run:
	@./scripts/install-deps run

deps:
	@./scripts/install-deps test

# The programs alone: a fresh build folder is configured without the tests
# (no GoogleTest needed); one that has them keeps them. The compiler's
# progress goes to a log, its warnings and errors to the terminal.
programs: deps-run
	@if [ -f $(BUILD)/CMakeCache.txt ]; then cmake --preset $(PRESET) >/dev/null; \
	 else cmake --preset $(PRESET) -DLUMVEX_TESTS=OFF >/dev/null; fi
	@echo "Lumvex wird gebaut (beim ersten Mal einige Minuten) ..."
	@cmake --build --preset $(PRESET) --target $(PROGRAMS) -j $(JOBS) -- --no-print-directory \
	    >$(BUILD)/build.log || { echo "Bauen fehlgeschlagen; Protokoll: $(BUILD)/build.log" >&2; exit 1; }

build: deps
	@cmake --preset $(PRESET) -DLUMVEX_TESTS=ON >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: programs
	@./scripts/run-lumvex $(BUILD)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

# The browser version in build/web (scripts/build-web), and serving it on
# this computer only, or with WEB_BIND=0.0.0.0 to the other computers of
# the room too (scripts/serve-web says the addresses).
web: deps
	@./scripts/build-web
	@echo "Browser-Fassung: build/web/index.html (der Ordner build/web wird als Ganzes kopiert)"

WEB_PORT ?= 8080
WEB_BIND ?= 127.0.0.1
web-run: web
	@./scripts/serve-web build/web $(WEB_PORT) $(WEB_BIND)

# The Debian package build/PRESET/lumvex_VERSION_amd64.deb (CPack, see
# packaging/debian_package.cmake); dpkg-shlibdeps comes with build-essential.
deb: programs
	@cd $(BUILD) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
	@echo "Debian-Paket: $$(ls -t $(BUILD)/lumvex_*_amd64.deb | head -n 1)"

# Every C++ file of src/, tests/ and bench/ formatted by the root
# .clang-format, the same files the test clang_format checks.
format:
	@command -v clang-format >/dev/null || ./scripts/install-deps test
	@cmake -DSOURCE_DIR=$(CURDIR) -DCLANG_FORMAT=$$(command -v clang-format) -DFIX=ON \
	    -P tests/check_format.cmake

bench: build
	@./scripts/run-bench $(BUILD)

clean:
	rm -rf build
