# Tessaro: `make run` opens the application on the bundled samples, `make test` runs every test.
PRESET := $(if $(CI),ci,dev)
BUILD_DIR := build
JOBS ?= $(shell nproc)

.PHONY: setup build test run bench clean

setup:
	@bash scripts/setup

build: setup
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 600

run: build
	@bash scripts/run-samples $(BUILD_DIR)

bench: build
	@bash scripts/bench $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR)
