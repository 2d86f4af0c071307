# make run   — install missing packages, configure, build and start the arena mode
# make test  — install missing packages, configure, build and run every test, then the
#              sanitizer run of the parser mutation tests and a short fuzz run of each parser
JOBS  ?= $(shell nproc)
BUILD ?= build
GEN    = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build run test unit sanitize fuzz bench clean

deps:
	bash scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(GEN)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/src/kelvane

unit: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

sanitize: deps
	cmake -S . -B build-asan $(GEN) -DQUARNEL_SANITIZE=ON -DQUARNEL_BENCH=OFF
	cmake --build build-asan -j $(JOBS) --target quarnel_all_tests
	cd build-asan && ctest -j $(JOBS) --output-on-failure -L mutation

fuzz: deps
	CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz $(GEN) -DQUARNEL_FUZZ=ON -DQUARNEL_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target quarnel_fuzz_all
	bash scripts/fuzz.sh build-fuzz/fuzz $${FUZZ_SECONDS:-5}

test: unit sanitize fuzz

bench: build
	for b in $(BUILD)/bench/*/*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) build-asan build-fuzz
