# The README's two commands: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CLANG_BUILD ?= build-clang
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
# Warnings are errors in CI.
STRICT     := $(if $(CI),-DWERROR=ON,)
CTEST_ARGS ?= --output-on-failure -j$(JOBS)

.PHONY: all deps configure build run run-dealright run-verbomat run-psgallery \
        test test-release test-sanitize test-clang test-fuzz fuzz fuzz-build soak bench package install clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(STRICT) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: run-dealright

run-dealright: build
	@$(BUILD)/dealright/dealright

run-verbomat: build
	@cd "$(or $(RUN_DIR),$(wildcard samples/texts),.)" && "$(CURDIR)/$(BUILD)/verbomat/verbomat"

run-psgallery: build
	@cd "$(or $(RUN_DIR),$(wildcard samples/clipart),.)" && "$(CURDIR)/$(BUILD)/psgallery/psgallery"

test: test-release test-sanitize test-clang test-fuzz

test-release: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON $(STRICT) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_ARGS)

# The whole tree must also build clean with clang.
test-clang: deps
	@cmake -S . -B $(CLANG_BUILD) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ $(STRICT) >/dev/null
	cmake --build $(CLANG_BUILD) -j$(JOBS)

# libFuzzer targets built with clang; `make fuzz` runs each for FUZZ_SECONDS.
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers

fuzz: fuzz-build
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) fuzz/run.sh $(FUZZ_BUILD)

test-fuzz: fuzz-build
	FUZZ_SECONDS=15 fuzz/run.sh $(FUZZ_BUILD)

soak: build
	soak/run.sh $(BUILD)

bench: build
	@for b in bench/*.sh; do [ -x "$$b" ] && BUILD=$(BUILD) "$$b"; done; true

package: build
	cd $(BUILD) && cpack

install: build
	cmake --install $(BUILD) --prefix "$(or $(PREFIX),/usr/local)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD)
