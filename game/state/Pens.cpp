/*
 * Turns a pen number into its kPens entry, checking the range before indexing.
 */
#include "game/state/Pens.h"

#include <stdexcept>
#include <string>

const Pen& pen(int number) {
  if (!isPen(number))
    throw std::out_of_range("there is no pen " + std::to_string(number) +
                            "; pens are numbered 1 to " + std::to_string(kPenCount));
  // Numbers start at 1, indexes at 0: pen 4 is kPens[3].
  return kPens[static_cast<std::size_t>(number - 1)];
}
