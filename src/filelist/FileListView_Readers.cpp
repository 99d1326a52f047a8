// The widget's side of the background readers, of header-click sorting and of the settings
// object: a reader's hand-over becomes a queued call on the interface thread.
#include <QHeaderView>
#include <QMetaObject>

#include "FileListView.h"

void TFileListView::InitReaderDispatcher() {
  // Called from reader threads. The list stops its readers before it goes away, so this
  // object is alive whenever a reader posts; a posted call still pending when it is
  // destroyed is dropped by Qt.
  ReaderWakeUp = [this] {
    QMetaObject::invokeMethod(this, [this] { ProcessReaderCalls(); }, Qt::QueuedConnection);
  };
}

void TFileListView::ResetOwnSettings() { ResetSettings(); }

void TFileListView::SaveOwnSettings(TConfigSaver& Doc, const std::string& Section, bool SaveNoDefaultValues,
                                    bool SaveWindowSize) {
  SaveSettings(Doc, SaveWindowSize, Section, SaveNoDefaultValues);
}

void TFileListView::LoadOwnSettings(TConfigSaver& Doc, const std::string& Section, bool LoadDefaultValueIfNoKey,
                                    bool FirstLoad) {
  LoadSettings(Doc, Section, LoadDefaultValueIfNoKey, FirstLoad);
}
