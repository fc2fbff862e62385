// A module for the loader's tests: one entry point with a known answer.
extern "C" int korvelin_test_module_answer(int x) { return 6 * x; }
