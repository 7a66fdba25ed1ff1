# The whole set-up in a few targets; each installs what this machine lacks first.
#   make run     build a Release build in build/ and start the program
#   make test    build and run every test with CTest
#   make bench   build and run the benchmarks (build-bench/)
#   make install install into /usr/local (PREFIX=...), through sudo when not root
#   make package build the Debian package build/generador-laberintos_<version>_amd64.deb, lintian-clean
#   make sanitize build the tests with AddressSanitizer and UBSan (build-asan/) and run them
#   make fuzz    run each libFuzzer target for FUZZ_SECONDS (60) seconds (build-fuzz/)
BUILD     ?= build
BENCH     ?= build-bench
ASAN      ?= build-asan
FUZZ      ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS   := parse_field title maze picture
SANITIZE  := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
CONFIGURE  = cmake -S . -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release

PREFIX    ?= /usr/local
AS_ROOT   := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: run test bench build install package sanitize fuzz clean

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
	for pages in 10000 100000; do $(BENCH)/bench/request_memory $$pages || exit 1; done
	$(BENCH)/bench/request_latency 20000 | head -n 1
	if command -v Xvfb >/dev/null 2>&1; then bench/start-time $(BENCH) 30 | tail -n 1; fi

install: build
	$(AS_ROOT) cmake --install $(BUILD) --prefix $(PREFIX)

# The package passes only when lintian finds no error or warning in it (its I: notes are shown).
package:
	scripts/install-packages package
	scripts/render-icons --check
	mandoc -T lint -W warning data/generador-laberintos.1
	$(CONFIGURE) -B $(BUILD)
	cmake --build $(BUILD)
	cd $(BUILD) && cpack -G DEB
	lintian --display-info --fail-on error,warning $(BUILD)/generador-laberintos_*_amd64.deb

sanitize:
	scripts/install-packages test
	cmake -S . -G "$(GENERATOR)" -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"
	cmake --build $(ASAN)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/leak_suppressions.txt \
	    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure

# Each fuzzer grows a corpus of its own in build-fuzz/ from the seeds kept in fuzz/corpus/.
fuzz:
	scripts/install-packages fuzz
	CXX=clang++ cmake -S . -G "$(GENERATOR)" -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DLABERINTOS_BUILD_TESTS=OFF -DLABERINTOS_BUILD_FUZZERS=ON \
	    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
	cmake --build $(FUZZ)
	for f in $(FUZZERS); do \
	    mkdir -p $(FUZZ)/corpus/$$f; \
	    echo "== $$f: $(FUZZ_SECONDS) s"; \
	    QT_QPA_PLATFORM=offscreen $(FUZZ)/fuzz/$${f}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ)/$$f- $(FUZZ)/corpus/$$f fuzz/corpus/$$f > $(FUZZ)/$$f.log 2>&1; \
	    status=$$?; \
	    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" $(FUZZ)/$$f.log; \
	    if [ $$status -ne 0 ]; then tail -n 40 $(FUZZ)/$$f.log; echo "== $$f found a fault: $(FUZZ)/$$f-*"; exit 1; fi; \
	    echo "findings: none"; \
	done

clean:
	rm -rf $(BUILD) $(BENCH) $(ASAN) $(FUZZ)
