# Tests of the model questions, the per-printer settings, the shipped model database and the
# configuration module's registrations (the test loads the module from its own folder).
suite_test(NAME zpl_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extmodel_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ZplSettings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ShippedModels_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ConfigModule_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/model_test_support.cpp
  LIBS zpl_core Pellmar_ConfigBase)
add_dependencies(zpl_model_test Pellmar_ConfigModule_ZPL)
