# Foundation core: strings, string lists, byte queue, tokenizer, worker thread, singleton.
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/XMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XStringBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XStringW.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XStringA.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XReleaseLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XStringWList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQVMQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQVMTokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XThread.cpp)
list(APPEND FOUNDATION_LIBS mfc_containers)
