# The two commands of the README: `make run` and `make test`.
# Each installs what is missing, builds, then starts the program or runs every test.
PRESET ?= default
BUILD  := build/$(PRESET)

.PHONY: run test build deps bench clean web

deps:
	@./scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $$(nproc)

run: build
	@./scripts/run-lumvex $(BUILD)

test: build
	@ctest --preset $(PRESET) -j $$(nproc)

# The browser version in build/web (scripts/build-web).
web: deps
	@./scripts/build-web

bench: build
	@./scripts/run-bench $(BUILD)

clean:
	rm -rf build
