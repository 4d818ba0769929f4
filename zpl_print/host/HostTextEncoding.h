// The print host's part of the framework's code-page mapper: a description's texts are
// characters (JSON is Unicode), and the print module prints the bytes it is handed in the
// character set it is told. Texts that say neither ("codePageSelect", "windowsCodePage")
// and hold more than ASCII are handed over in what the model's printer takes: UTF-8
// ("17;8") where it takes UTF-8, else its own character set (Code Page 850, "13"). A
// character that set lacks is refused, naming the member and the character.
#pragma once

#include "PageRunner.h"

#include <string>

class PrinterModel;

// False with the message when a text holds a character the printer cannot print.
bool ChooseTextEncodings(JobDescription& job, const PrinterModel& model,
                         const std::string& modelName, std::string& error);
