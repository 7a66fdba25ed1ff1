# The whole set-up in a few targets; each installs what this machine lacks first.
#   make run     build a Release build in build/ and start the program
#   make test    build and run every test with CTest
#   make bench   build and run the benchmarks (build-bench/)
#   make install install into /usr/local (PREFIX=...), through sudo when not root
#   make package build the Debian package build/generador-laberintos_<version>_amd64.deb
BUILD     ?= build
BENCH     ?= build-bench
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
CONFIGURE  = cmake -S . -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release

PREFIX    ?= /usr/local
AS_ROOT   := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: run test bench build install package clean

build:
	scripts/install-packages build
	$(CONFIGURE) -B $(BUILD)
	cmake --build $(BUILD)

run: build
	./$(BUILD)/app/generador-laberintos

test:
	scripts/install-packages test
	$(CONFIGURE) -B $(BUILD)
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure

bench:
	scripts/install-packages bench
	$(CONFIGURE) -B $(BENCH) -DLABERINTOS_BUILD_BENCHMARKS=ON -DLABERINTOS_BUILD_TESTS=OFF
	cmake --build $(BENCH)
	for b in $(BENCH)/bench/*_bench; do "$$b" || exit 1; done
	/usr/bin/time -v $(BENCH)/bench/worksheet_memory 10000 2>&1 | grep -E "pages|Maximum resident"

install: build
	$(AS_ROOT) cmake --install $(BUILD) --prefix $(PREFIX)

package:
	scripts/install-packages package
	$(CONFIGURE) -B $(BUILD)
	cmake --build $(BUILD)
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BENCH)
