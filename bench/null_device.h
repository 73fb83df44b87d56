#pragma once

// The device pointer of a device that does nothing and always succeeds.
void* NullDevice();
