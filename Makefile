# The README's commands. Builds are sized by the number of cores.
JOBS := $(shell nproc)

.PHONY: setup build demo test test-asan clean

setup:
	bash scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

demo: build
	bash scripts/demo.sh

test: build
	ctest --preset default -j $(JOBS)

test-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

clean:
	rm -rf build build-asan build-fuzz out
