#include "readers/comet_dialogue.h"

#include <optional>
#include <string>
#include <string_view>

#include "text/console.h"
#include "text/message_line.h"
#include "text/number_text.h"
#include "text/routines.h"
#include "text/run_end.h"
#include "text/short_string.h"

namespace kelvane {

namespace {

struct Question {
  std::string_view prompt;
  std::string_view refusal;       // written before the prompt is repeated
  float low, high;                // the accepted range, bounds included
  std::optional<float> if_empty;  // the value of an empty answer, if it has one
};

constexpr Question kAbsoluteMagnitude = {
    " Enter Absolute Magnitude: ", " Value must be in range -10 to 99!", -10.0f, 99.0f, {}};
constexpr Question kMagnitudeCoefficient = {" Enter Magnitude Coefficient (<ENTER> for 10.0): ",
                                            " Value must be in range 5 to 50!", 5.0f, 50.0f, 10.0f};

// The run's end at an answer that is refused when the answers come from a file or a
// pipe: the next line there answers the next question, so asking again would take it and
// shift every later answer by one.
[[noreturn]] void EndAtRefusedAnswer(std::string_view prompt, std::string_view answer) {
  std::string what("the answer \"");
  what.append(answer).append("\" to \"").append(WithoutBlanksAtEnds(prompt));
  what.append("\" is refused");
  throw ConversionEnd(EndReach::kRunEnds,
                      MessageLine("standard input", what,
                                  "answers from a file or pipe cannot be given again, so the "
                                  "run ends here"));
}

float Ask(Console& console, const Question& question) {
  LineText Data;
  for (;;) {
    console.Write(question.prompt);
    console.ReadAnswer(Data);
    float value = 0;
    bool accepted;
    if (Data.empty() && question.if_empty) {
      value = *question.if_empty;
      accepted = true;
    } else {
      accepted = ConvertNumber(Data.view(), value) == 0;
    }
    if (accepted && question.low <= value && value <= question.high) return value;
    console.WriteLine(question.refusal);
    if (!console.AnswersTyped()) EndAtRefusedAnswer(question.prompt, Data);
  }
}

}  // namespace

void AskCometMagnitudes(Console& console, float& m0, float& kmag) {
  m0 = Ask(console, kAbsoluteMagnitude);
  kmag = Ask(console, kMagnitudeCoefficient);
}

}  // namespace kelvane
