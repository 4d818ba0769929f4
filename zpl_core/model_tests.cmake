# Test support of the model tests and of the configuration module's: models over inline
# database entries, answers as texts, scratch printer registries.
add_library(test_support_models STATIC ${CMAKE_CURRENT_LIST_DIR}/model_test_support.cpp)
target_include_directories(test_support_models PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_support_models PUBLIC zpl_core test_support_main)

# Tests of the model questions, the per-printer settings, the shipped model database and the
# configuration module's registrations (the test loads the module from its own folder).
suite_test(NAME zpl_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extmodel_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ZplSettings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ShippedModels_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ConfigModule_test.cpp
  LIBS zpl_core test_support_models Pellmar_ConfigBase)
add_dependencies(zpl_model_test Pellmar_ConfigModule_ZPL)
