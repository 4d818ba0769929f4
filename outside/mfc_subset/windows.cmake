# Window classes of the class-library stand-in (see README.md) and the program entry.
add_library(mfc_subset STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCmdTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CListCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPaintDC.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWinApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWnd.cpp)
target_include_directories(mfc_subset PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mfc_subset PUBLIC mfc_containers comctl32 user32 gdi32)

# WinMain must be an object of the program itself: the C run-time's start code does not
# pull it out of an archive.
add_library(mfc_winmain OBJECT ${CMAKE_CURRENT_LIST_DIR}/AfxWinMain.cpp)
target_link_libraries(mfc_winmain PUBLIC mfc_subset)
