// Feeds one input to the readers of what the programs get from outside: the
// first byte chooses the reader, the rest is the text it reads. Used by the
// fuzz target and, over the seeds, by the normal tests.
#pragma once

#include <cstddef>
#include <cstdint>

void readOutsideData(const std::uint8_t* data, std::size_t size);
