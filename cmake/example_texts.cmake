# The program reads Qort5_Error.dat from its own folder: a build that is run
# from the build tree gets the example texts beside it.
set(QORT5_EXAMPLE_ERROR_TEXTS ${PROJECT_SOURCE_DIR}/resources/Qort5_Error.dat)

function(qort5_put_example_texts_beside target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${QORT5_EXAMPLE_ERROR_TEXTS} $<TARGET_FILE_DIR:${target}>/Qort5_Error.dat
        VERBATIM)
endfunction()
