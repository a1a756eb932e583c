#pragma once

namespace brisel {

class MainWindow;

// Click of 按钮1 ("打开网页版"): opens the service's web site in the browser.
void OpenSiteCommand();

// Click of 按钮2 ("下载").
void DownloadCommand(MainWindow& window);

}  // namespace brisel
