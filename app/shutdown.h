#pragma once
// The shut-down order: the model first, then every other device object that is
// held, the device and the Direct3D object last.

void shutdownApplication();
