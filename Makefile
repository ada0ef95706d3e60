# The README's two commands: `make run` and `make test`. `make help` lists
# every target. The builds are CMakePresets.json's, in the folders its
# presets name: release in build/, sanitize in build-asan/, clang in
# build-clang/, fuzz in build-fuzz/.
BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
CLANG_BUILD := build-clang
PACKAGE_DIR ?= build-package
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
# Warnings are errors in CI.
STRICT     := $(if $(CI),-DWERROR=ON,)
CTEST_ARGS ?= --output-on-failure -j$(JOBS)
CONFIGURE  = cmake --preset $(1) $(GENERATOR) $(STRICT)
CTEST      = ctest --preset $(1) $(CTEST_ARGS)
# The formatter is pinned: Debian 12's clang-format. The glyph table is
# generated, and left as its generator writes it.
CLANG_FORMAT ?= clang-format-14
FORMATTED  = git ls-files -z -- '*.cpp' '*.hpp' ':(exclude)psgallery/graphics/font8x8.cpp'

.PHONY: all help deps deps-build deps-test deps-package configure configure-run build \
        run run-dealright run-verbomat run-psgallery \
        test test-release test-sanitize test-clang test-fuzz fuzz fuzz-build soak bench faults stress \
        format format-check package reproducible install uninstall clean

all: build

help:
	@echo "make run            install the build set, build and start dealright"
	@echo "make run-verbomat   the same for verbomat, started in samples/texts (RUN_DIR=...)"
	@echo "make run-psgallery  the same for psgallery, started in samples/clipart (RUN_DIR=...)"
	@echo "make test           every test: release, sanitize, clang, fuzz, format-check"
	@echo "make test-release   build into build/ and run ctest (CTEST_ARGS=...)"
	@echo "make test-sanitize  build with ASan and UBSan into build-asan/ and run ctest"
	@echo "make test-clang     build with clang into build-clang/ and run ctest"
	@echo "make test-fuzz      run each libFuzzer target for 15 s"
	@echo "make fuzz           run each libFuzzer target for FUZZ_SECONDS (60)"
	@echo "make soak           the long soaks over this machine's real data"
	@echo "make faults         the fault sessions failing every call with every errno"
	@echo "make stress         the terminal stress tests in their long form"
	@echo "make bench          the benchmarks under bench/"
	@echo "make build          configure and build everything, tests included, into build/"
	@echo "make all            the same as make build"
	@echo "make format-check   check the C++ files' layout with clang-format 14"
	@echo "make format         lay out the C++ files with clang-format 14"
	@echo "make package        the source and Debian packages, into build-package/"
	@echo "make reproducible   build the packages twice and compare them byte for byte"
	@echo "make install        install into PREFIX (default /usr/local)"
	@echo "make uninstall      remove what the last make install installed"
	@echo "make run-dealright  the same as make run"
	@echo "make configure      configure build/ with the tests (installs the test set)"
	@echo "make fuzz-build     build the libFuzzer targets with clang into build-fuzz/"
	@echo "make deps           install the build and test sets (scripts/install-deps)"
	@echo "make deps-build     install the build set: compiler, CMake, libraries"
	@echo "make deps-test      install the build and test sets"
	@echo "make deps-package   install Build-Depends and the packaging tools"
	@echo "make clean          remove the build folders"
	@echo "make help           this list"

deps: deps-build deps-test

deps-build:
	@scripts/install-deps build

deps-test:
	@scripts/install-deps build test

deps-package:
	@scripts/install-deps package

# The run targets keep whatever build/ holds and, on a fresh tree, build
# without the tests when GoogleTest is missing.
configure-run: deps-build
	@$(call CONFIGURE,release) >/dev/null

configure: deps-test
	@$(call CONFIGURE,release) -DBUILD_TESTING=ON >/dev/null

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

test: test-release test-sanitize test-clang test-fuzz format-check

# Test names stay short enough that ctest's lines keep near 80 columns.
test-release: build
	@long=$$(ctest --preset release -N | sed -n 's/^ *Test *#[0-9]*: //p' | awk 'length > 60'); \
	  [ -z "$$long" ] || { echo "ctest names longer than 60 characters:"; echo "$$long"; exit 1; }
	$(call CTEST,release)

# The sanitizer run leaves out the tests of the real programs in tmux,
# xterm or Xvfb (label realterm, and those named for their tool) and the
# packaging tests: the release run has them (CMakePresets.json).
test-sanitize: deps-test
	@$(call CONFIGURE,sanitize) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	$(call CTEST,sanitize)

# The whole tree must also build clean with clang, and pass its tests.
test-clang: deps-test
	@$(call CONFIGURE,clang) >/dev/null
	@cmake --build $(CLANG_BUILD) -j$(JOBS)
	$(call CTEST,clang)

# libFuzzer targets built with clang; `make fuzz` runs each for FUZZ_SECONDS.
fuzz-build: deps-test
	@$(call CONFIGURE,fuzz) >/dev/null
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

format-check:
	@command -v $(CLANG_FORMAT) >/dev/null || scripts/install-deps test
	@$(FORMATTED) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

format:
	@command -v $(CLANG_FORMAT) >/dev/null || scripts/install-deps test
	@$(FORMATTED) | xargs -0 $(CLANG_FORMAT) -i

# dpkg-buildpackage in a copy of the tree (scripts/build-package), the
# results in PACKAGE_DIR.
package: deps-package
	@scripts/build-package $(PACKAGE_DIR)

reproducible: deps-package
	@scripts/check-reproducible

install: configure-run
	@cmake --build $(BUILD) -j$(JOBS)
	cmake --install $(BUILD) --prefix "$(or $(PREFIX),/usr/local)"

# From the manifest the last install wrote.
uninstall:
	cmake --build $(BUILD) --target uninstall

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD) $(PACKAGE_DIR)
