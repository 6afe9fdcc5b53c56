#pragma once
// The options dialog drawn with Qt Widgets, bound to TLaunchOmbrelForm.

#include "launcher/MainUnit.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

class TLaunchOmbrelWindow : public QWidget {
public:
  // How the window reaches the application; tests put their own.
  struct THooks {
    // The standard report of an error, shown; by default a message box
    // titled "Ombrel Launcher" with the error icon and one OK button.
    // (RunReported has written its line on standard error already.)
    std::function<void(const std::string& text)> ShowError;
    // Ends the message loop; by default QCoreApplication::quit.
    std::function<void()> Terminate;
  };

  // Builds the controls as designed, then runs FormCreate, the form on
  // settingsFile.
  explicit TLaunchOmbrelWindow(const std::string& settingsFile, THooks hooks = {});
  // Hides the window, then runs FormDestroy while the controls still exist.
  ~TLaunchOmbrelWindow() override;

  void ShowCentred();

  // In the design's order (FormDesign.h), in which they are bound.
  QPushButton* CloseButton;
  QPushButton* BuyButton;
  QPushButton* LaunchButton;
  QGroupBox* VideoOptionsGroupBox;
  QComboBox* ScreenResolutionComboBox;
  QLabel* ScreenResolutionLabel;
  QComboBox* ColourDepthComboBox;
  QLabel* ColourDepthLabel;
  QComboBox* RefreshFrequencyComboBox;
  QLabel* RefreshFrequencyLabel;
  QSlider* JoysticTrackBar;
  QLabel* JoysticLabel;
  QCheckBox* RunLauncherCheckBox;

protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  class TControls;
  class TApplication;

  // Runs one of the form's handlers; an error ends it and is shown by the
  // standard report.
  void RunHandler(TLaunchOmbrelForm::THandler handler);

  THooks FHooks;
  std::unique_ptr<TControls> FControls;
  std::unique_ptr<TApplication> FApplication;
  std::unique_ptr<TLaunchOmbrelForm> FForm;
  bool FActivated = false;
};
