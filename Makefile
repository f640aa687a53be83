# The two commands of the README: `make run` and `make test`.
# Each installs what is missing, builds, then starts the program or runs every test.
PRESET ?= default
BUILD  := build/$(PRESET)

.PHONY: run test build deps bench clean web web-run

deps:
	@./scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $$(nproc)

run: build
	@./scripts/run-lumvex $(BUILD)

test: build
	@ctest --preset $(PRESET) -j $$(nproc)

# The browser version in build/web (scripts/build-web), and serving it on
# this computer only.
web: deps
	@./scripts/build-web

WEB_PORT ?= 8080
web-run: web
	@echo "Lumvex im Browser: http://127.0.0.1:$(WEB_PORT)/index.html (Ende mit Strg+C)"
	@python3 -m http.server --bind 127.0.0.1 --directory build/web $(WEB_PORT) >/dev/null

bench: build
	@./scripts/run-bench $(BUILD)

clean:
	rm -rf build
