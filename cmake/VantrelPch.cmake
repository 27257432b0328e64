# Precompiled Qt headers, made once per flavour and reused by every target: a clean build
# parses the same Qt headers in some 200 files otherwise, most of its time.
# VANTREL_PCH=OFF builds without them (each file then shows whether its own includes suffice).
option(VANTREL_PCH "Precompile the Qt headers once and reuse them in every target" ON)

set(VANTREL_PCH_CORE_HEADERS
  <QByteArray> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QList> <QObject>
  <QPointer> <QProcess> <QRegularExpression> <QSettings> <QStandardPaths> <QString>
  <QStringList> <QTemporaryDir> <QTimer> <QVariant>)
set(VANTREL_PCH_WIDGETS_HEADERS
  ${VANTREL_PCH_CORE_HEADERS}
  <QApplication> <QColor> <QComboBox> <QFont> <QImage> <QLabel> <QLineEdit> <QMenu> <QPainter>
  <QPixmap> <QPushButton> <QScreen> <QStyle> <QTableView> <QToolButton> <QWidget>)

# Every target below DIR, recursively.
function(vantrel_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vantrel_collect_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives each C++ target of the tree the flavour its direct links allow: the headers are only
# usable where their include folders are (a stale or mismatched header falls back to the text).
function(vantrel_apply_pch)
  if(NOT VANTREL_PCH)
    return()
  endif()
  set(widgets_links vantrel_ui vantrel_app vantrel_print vantrel_testsupport
    vantrel_benchsupport Qt6::Widgets)
  set(core_links vantrel_core vantrel_link metersim_lib Qt6::Core)
  add_library(vantrel_pch_core OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/core.cpp")
  target_link_libraries(vantrel_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(vantrel_pch_core PRIVATE ${VANTREL_PCH_CORE_HEADERS})
  add_library(vantrel_pch_widgets OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/widgets.cpp")
  target_link_libraries(vantrel_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(vantrel_pch_widgets PRIVATE ${VANTREL_PCH_WIDGETS_HEADERS})
  vantrel_collect_targets("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$" OR
       target MATCHES "^vantrel_pch_")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    set(flavour "")
    foreach(link IN LISTS links)
      if(link IN_LIST widgets_links)
        set(flavour widgets)
        break()
      elseif(link IN_LIST core_links)
        set(flavour core)
      endif()
    endforeach()
    if(flavour)
      target_precompile_headers(${target} REUSE_FROM vantrel_pch_${flavour})
    endif()
  endforeach()
endfunction()
