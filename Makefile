# make run   — install missing packages, configure, build and start the arena mode (on the
#              installation QUARNEL_DATA names or the programs find, else on the fixture installation)
# make test  — install missing packages, configure, build and run every test, then the
#              sanitizer run of the parser mutation tests and a short fuzz run of each parser
#
# Two trees: $(BUILD) (g++, every test, the programs and the benchmarks) and $(SAN) (clang-19 with
# AddressSanitizer, UBSan and libFuzzer's coverage: the mutation tests and the fuzz targets share its
# libraries). Each step builds only the targets it runs. WERROR=ON makes warnings errors (CI);
# DEBUG_INFO=lines keeps only line tables, which compile faster (CI); OPT=1 builds the libraries and
# programs at -O1 in place of the build type's -O2, which compile faster too (CI).
JOBS   ?= $(shell nproc)
BUILD  ?= build
SAN    ?= build-san
WERROR ?= OFF
DEBUG_INFO ?= full
OPT    ?=
GEN     = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_WERROR=$(WERROR) -DQUARNEL_DEBUG_INFO=$(DEBUG_INFO) \
	-DQUARNEL_OPT=$(OPT)

.PHONY: deps configure build run worldview worldview-golden test unit-build unit san-configure sanitize-build sanitize \
	fuzz-build fuzz bench clean

deps:
	bash scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(GEN)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The game data the programs start on: QUARNEL_DATA when set (set but empty: none), else an
# installation where the programs look for one (Data or Game/Data beside them), else the generated
# fixture installation, which shows the arena and its screens but is no game to play.
WITH_DATA = if [ -z "$${QUARNEL_DATA+set}" ] && [ ! -d $(BUILD)/src/Data ] && [ ! -d $(BUILD)/src/Game/Data ]; then \
	export QUARNEL_DATA="$(abspath $(BUILD))/fixture-installation/Data"; fi

run: build
	$(WITH_DATA); ./$(BUILD)/src/kelvane

# The stand-alone world viewer, on the same data as `make run`.
worldview: configure
	cmake --build $(BUILD) -j $(JOBS) --target quarnel-worldview fixture_installation
	$(WITH_DATA); ./$(BUILD)/src/quarnel-worldview

# Retakes the viewer's golden screenshot (tests/worldview/golden) after a change to the picture.
worldview-golden: configure
	cmake --build $(BUILD) -j $(JOBS) --target quarnel_worldview_runs
	cd $(BUILD) && QUARNEL_UPDATE_GOLDEN=1 ctest -R quarnel_worldview_runs --output-on-failure

unit-build: configure
	cmake --build $(BUILD) -j $(JOBS) --target quarnel_all_tests

unit: unit-build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

san-configure: deps
	CC=clang-19 CXX=clang++-19 cmake -S . -B $(SAN) $(GEN) -DQUARNEL_FUZZ=ON -DQUARNEL_BENCH=OFF

sanitize-build: san-configure
	cmake --build $(SAN) -j $(JOBS) --target quarnel_all_tests

sanitize: sanitize-build
	cd $(SAN) && ctest -j $(JOBS) --output-on-failure -L mutation

fuzz-build: san-configure
	cmake --build $(SAN) -j $(JOBS) --target quarnel_fuzz_all

fuzz: fuzz-build
	FUZZ_JOBS=$(JOBS) bash scripts/fuzz.sh $(SAN)/fuzz $${FUZZ_SECONDS:-5}

test: unit sanitize fuzz

bench: build
	for b in $(BUILD)/bench/*/*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(SAN)
