#pragma once

// Makes a 3.3 core context the default surface format, as every host of the
// library must before its QApplication exists. Every test program and the
// fuzz target call this; tests/support/GLTestMain.cpp is the usual caller.
void useCoreProfileByDefault();
