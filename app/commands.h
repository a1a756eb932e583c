#pragma once

namespace brisel {

class MainWindow;
struct ProgramConfiguration;

// Click of 按钮1 ("打开网页版"): opens the service's web site in the browser.
void OpenSiteCommand(const ProgramConfiguration& configuration);

// Click of 按钮2 ("下载").
void DownloadCommand(MainWindow& window, const ProgramConfiguration& configuration);

}  // namespace brisel
