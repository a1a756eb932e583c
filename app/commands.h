#pragma once

#include "values/text.h"
#include "values/value_array.h"

namespace brisel {

class MainWindow;
struct ProgramConfiguration;

// Click of 按钮1 ("打开网页版"): opens the service's web site in the browser.
void OpenSiteCommand(const ProgramConfiguration& configuration);

// Click of 按钮2 ("下载").
void DownloadCommand(MainWindow& window, const ProgramConfiguration& configuration);

// 下载 for a text that holds two or more addresses: each is sent alone, in order, one request at
// a time, as a single download sends its link, with one summary at the end.
void DownloadLinks(MainWindow& window, const ProgramConfiguration& configuration, const ValueArray<Text>& links);

}  // namespace brisel
