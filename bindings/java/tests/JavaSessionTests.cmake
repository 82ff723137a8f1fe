# Writes the CTest file of the Java session cases: one test per case that
# com.example.SessionTests lists, each on its own JVM under -Xcheck:jni.
execute_process(COMMAND ${JAVA} -cp ${CLASSPATH} com.example.SessionTests --list
  OUTPUT_VARIABLE cases RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the Java session cases failed: ${errors}")
endif()
string(REGEX REPLACE "\n$" "" cases "${cases}")
string(REPLACE "\n" ";" cases "${cases}")
set(environment LC_ALL=C.UTF-8 ${ENVIRONMENT})
set(content "")
foreach(case IN LISTS cases)
  string(APPEND content
    "add_test([=[java.${case}]=] [=[${JAVA}]=] -Xcheck:jni --enable-native-access=ALL-UNNAMED [=[-Djava.library.path=${LIBRARY_DIR}]=]"
    " [=[-Dlumek.test.loaderHostJar=${LOADER_HOST_JAR}]=]"
    " -cp [=[${CLASSPATH}]=] com.example.SessionTests ${case} [=[${SAMPLE_DIR}]=] [=[${SCRATCH_DIR}/${case}]=])\n"
    "set_tests_properties([=[java.${case}]=] PROPERTIES FIXTURES_REQUIRED java_sample"
    " ENVIRONMENT [=[${environment}]=]"
    " FAIL_REGULAR_EXPRESSION [=[WARNING|FATAL ERROR]=])\n")
endforeach()
file(WRITE ${OUTPUT} "${content}")
