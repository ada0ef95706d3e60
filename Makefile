# The README's two commands: `make run` and `make test`. `make help` lists
# every target.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CLANG_BUILD ?= build-clang
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
# Warnings are errors in CI.
STRICT     := $(if $(CI),-DWERROR=ON,)
CTEST_ARGS ?= --output-on-failure -j$(JOBS)
# Tests of the real programs in tmux or under Xvfb run in the release build
# only: label realterm, and the names of those not labelled.
REALTERM   := -LE realterm -E '[Tt]mux|[Xx]vfb'
CONFIGURE  := cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(STRICT)

.PHONY: all help deps deps-build deps-test deps-package configure configure-run build \
        run run-dealright run-verbomat run-psgallery \
        test test-release test-sanitize test-clang test-fuzz fuzz fuzz-build soak bench faults stress \
        package install clean

all: build

help:
	@echo "make run            install the build set, build and start dealright"
	@echo "make run-verbomat   the same for verbomat, started in samples/texts (RUN_DIR=...)"
	@echo "make run-psgallery  the same for psgallery, started in samples/clipart (RUN_DIR=...)"
	@echo "make test           every test: test-release, test-sanitize, test-clang, test-fuzz"
	@echo "make test-release   build into build/ and run ctest (CTEST_ARGS=...)"
	@echo "make test-sanitize  build with ASan and UBSan into build-asan/ and run ctest"
	@echo "make test-clang     build the whole tree with clang into build-clang/"
	@echo "make test-fuzz      run each libFuzzer target for 15 s"
	@echo "make fuzz           run each libFuzzer target for FUZZ_SECONDS (60)"
	@echo "make soak           the long soaks over this machine's real data"
	@echo "make faults         the fault sessions failing every call with every errno"
	@echo "make stress         the terminal stress tests in their long form"
	@echo "make bench          the benchmarks under bench/"
	@echo "make build          configure and build everything, tests included, into build/"
	@echo "make all            the same as make build"
	@echo "make package        the three Debian packages in build/, checked by lintian"
	@echo "make install        install into PREFIX (default /usr/local)"
	@echo "make run-dealright  the same as make run"
	@echo "make configure      configure build/ with the tests (installs the test set)"
	@echo "make fuzz-build     build the libFuzzer targets with clang into build-fuzz/"
	@echo "make deps           install the build and test sets (scripts/install-deps)"
	@echo "make deps-build     install the build set: compiler, CMake, libraries"
	@echo "make deps-test      install the build and test sets"
	@echo "make deps-package   install the build set and dpkg-dev, lintian"
	@echo "make clean          remove the build folders"
	@echo "make help           this list"

deps: deps-build deps-test

deps-build:
	@scripts/install-deps build

deps-test:
	@scripts/install-deps build test

deps-package:
	@scripts/install-deps build package

# The run targets keep whatever build/ holds and, on a fresh tree, build
# without the tests when GoogleTest is missing.
configure-run: deps-build
	@$(CONFIGURE) >/dev/null

configure: deps-test
	@$(CONFIGURE) -DBUILD_TESTING=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: run-dealright

run-dealright: configure-run
	@cmake --build $(BUILD) -j$(JOBS) --target dealright
	@$(BUILD)/dealright/dealright

run-verbomat: configure-run
	@cmake --build $(BUILD) -j$(JOBS) --target verbomat
	@cd "$(or $(RUN_DIR),$(wildcard samples/texts),.)" && "$(CURDIR)/$(BUILD)/verbomat/verbomat"

run-psgallery: configure-run
	@cmake --build $(BUILD) -j$(JOBS) --target psgallery
	@cd "$(or $(RUN_DIR),$(wildcard samples/clipart),.)" && "$(CURDIR)/$(BUILD)/psgallery/psgallery"

test: test-release test-sanitize test-clang test-fuzz

test-release: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-sanitize: deps-test
	@cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON $(STRICT) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_ARGS) $(REALTERM)

# The whole tree must also build clean with clang.
test-clang: deps-test
	@cmake -S . -B $(CLANG_BUILD) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ $(STRICT) >/dev/null
	cmake --build $(CLANG_BUILD) -j$(JOBS)

# libFuzzer targets built with clang; `make fuzz` runs each for FUZZ_SECONDS.
fuzz-build: deps-test
	@cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers

fuzz: fuzz-build
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) fuzz/run.sh $(FUZZ_BUILD)

test-fuzz: fuzz-build
	FUZZ_SECONDS=15 fuzz/run.sh $(FUZZ_BUILD)

soak: build
	soak/run.sh $(BUILD)

faults: build
	cd $(BUILD) && FAULTS=full ctest $(CTEST_ARGS) -L faults

stress: build
	cd $(BUILD) && STRESS=long ctest --output-on-failure -R '\.Stress\.'

bench: build
	@for b in bench/*.sh; do [ -x "$$b" ] && BUILD=$(BUILD) "$$b"; done; true

package: deps-package configure-run
	@cmake --build $(BUILD) -j$(JOBS)
	@scripts/make-packages $(BUILD)

install: configure-run
	@cmake --build $(BUILD) -j$(JOBS)
	cmake --install $(BUILD) --prefix "$(or $(PREFIX),/usr/local)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD)
