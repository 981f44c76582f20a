#pragma once
// The two questions a comet block leaves open: MPC comet blocks carry no magnitudes.

namespace kelvane {

class Console;

// Asks at the console for a comet's absolute magnitude and magnitude coefficient.
//
// Given: console, whose answers are one typed line each.
// Returns: m0, the absolute magnitude, in [-10, 99]; kmag, the magnitude coefficient, in
//          [5, 50], 10.0 for an empty answer. Both single precision.
// Notes: 1. An answer is taken whole by the number-text rule (a sign and an exponent are
//           allowed, a blank is not); one that is refused or out of range brings the range
//           message ("Value must be in range -10 to 99!"). Typed at a terminal, the
//           question is then asked again, as often as it takes; read from a file or a
//           pipe, where the next line answers the next question, the run ends instead
//           (ConversionEnd, kRunEnds) with a report naming the question and the answer.
//        2. The bounds belong to the ranges and are compared with the single-precision
//           value, so 99 is accepted and 99.5 is not.
//        3. At the end of console input the console ends the run.
void AskCometMagnitudes(Console& console, float& m0, float& kmag);

}  // namespace kelvane
