// The program's entry point.
#include "XPlat/Linux/xEntry.h"

int main(int argc, char** argv) { return xMainEntry(argc, argv); }
