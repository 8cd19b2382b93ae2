# Tessaro: `make run` opens the application on the bundled samples, `make test` runs every test.
PRESET := $(if $(CI),ci,dev)
BUILD_DIR := build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# Qt warns at every start of a test program when the session has no runtime folder, as under CI.
ifndef XDG_RUNTIME_DIR
export XDG_RUNTIME_DIR := $(shell mkdir -p -m 700 /tmp/runtime-$$(id -u) && echo /tmp/runtime-$$(id -u))
endif
# The tests that read or write untrusted files and replay the fuzz corpora, run again under the
# sanitizers by `make test-asan`; the ones that build documents of millions of characters take
# far too long there and run in `make test` only.
ASAN_TESTS := word word_model pdf export
ASAN_SKIP := ParallelRead.TheDocumentTextLimitFallsOnTheSamePage

.PHONY: setup build test test-asan run bench install fuzz clean

setup:
	@bash scripts/setup

# Ninja's progress lines would fill the terminal: only warnings and errors are shown.
build: setup
	@cmake --preset $(PRESET) >/dev/null
	@echo "Building in $(BUILD_DIR)/; the programs go to $(BUILD_DIR)/bin/."
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --quiet

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 600

# A sanitizer finding fails the test that met it instead of scrolling past.
test-asan: setup
	@cmake --preset asan-ubsan >/dev/null
	@echo "Building the readers' tests with AddressSanitizer and UBSan in build-asan/."
	@cmake --build build-asan -j $(JOBS) -- --quiet tessaro-pdf $(addsuffix /all,$(addprefix tests/,$(ASAN_TESTS)))
	@for t in $(ASAN_TESTS); do \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir build-asan/tests/$$t --output-on-failure -j $(JOBS) --timeout 900 \
	      -E '$(ASAN_SKIP)' || exit 1; \
	done

run: build
	@bash scripts/run-samples $(BUILD_DIR)

# Benchmarks are timed on an optimised build of their own, in build-bench/.
bench:
	@bash scripts/setup --bench
	@bash scripts/bench

install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Builds the fuzz targets with clang, runs each for FUZZ_SECONDS, then replays its seed corpus.
# New inputs collect in build-fuzz/corpus/, crashing ones in build-fuzz/findings/.
fuzz:
	@bash scripts/setup --fuzz
	@cmake --preset fuzz >/dev/null
	@echo "Building the fuzz targets with clang in build-fuzz/."
	@cmake --build build-fuzz -j $(JOBS) -- --quiet fuzz_targets
	@set -e; for target in build-fuzz/bin/fuzz_*; do \
	  name=$${target##*/fuzz_}; \
	  mkdir -p build-fuzz/corpus/$$name build-fuzz/findings; \
	  echo "== $$name: $(FUZZ_SECONDS) s"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/findings/$$name- build-fuzz/corpus/$$name fuzz/corpus/$$name \
	    2>build-fuzz/$$name.log || { tail -40 build-fuzz/$$name.log; exit 1; }; \
	  grep -E '^stat::(number_of_executed_units|new_units_added)' build-fuzz/$$name.log || true; \
	  echo "== $$name: replaying fuzz/corpus/$$name"; \
	  $$target -runs=0 fuzz/corpus/$$name 2>>build-fuzz/$$name.log || { tail -40 build-fuzz/$$name.log; exit 1; }; \
	done

clean:
	@rm -rf $(BUILD_DIR) build-asan build-bench build-fuzz
