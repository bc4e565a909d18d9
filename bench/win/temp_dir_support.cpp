// The benchmark program is built without the tests' support sources; it uses their
// temporary folder all the same.
#include "support/temp_dir.cpp"
