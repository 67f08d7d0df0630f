# Compiles the translation sources into the catalogues that the program embeds:
#   resources/translations/language/<area>_<suffix>.ts -> ":/qm/language_<suffix>.qm"
#   resources/translations/update/update_<suffix>.ts   -> ":/update/update_<suffix>.qm"
#   resources/translations/qt/qt_<suffix>.ts           -> ":/qt/qt_<suffix>.qm"
# The last are Qt's own texts (standard buttons, file and colour dialogs, context menus) for the
# languages whose Qt catalogue Debian does not ship.
# Every .ts of one suffix goes into that suffix's catalogue, so each area of the program keeps
# its own translation source. Call lumora_add_translations(<target>) after the target exists; it
# adds the compiled resource to it. Code that uses the catalogues calls initEmbeddedResources().

find_package(Qt5LinguistTools 5.15 REQUIRED)

set(LUMORA_LANGUAGE_SUFFIXES en ae cn da du fr de gr it jp no pr ru sp sw tk)

function(lumora_add_translations target)
    set(ts_root ${PROJECT_SOURCE_DIR}/resources/translations)
    set(qm_dir ${PROJECT_BINARY_DIR}/translations)
    file(MAKE_DIRECTORY ${qm_dir})
    set(entries_qm "")
    set(entries_update "")
    set(entries_qt "")
    set(outputs "")
    foreach(suffix ${LUMORA_LANGUAGE_SUFFIXES})
        foreach(kind language update qt)
            file(GLOB sources CONFIGURE_DEPENDS ${ts_root}/${kind}/*_${suffix}.ts)
            if(NOT sources)
                continue()
            endif()
            if(kind STREQUAL "language")
                set(qm ${qm_dir}/language_${suffix}.qm)
                string(APPEND entries_qm "        <file>language_${suffix}.qm</file>\n")
            elseif(kind STREQUAL "update")
                set(qm ${qm_dir}/update_${suffix}.qm)
                string(APPEND entries_update "        <file>update_${suffix}.qm</file>\n")
            else()
                set(qm ${qm_dir}/qt_${suffix}.qm)
                string(APPEND entries_qt "        <file>qt_${suffix}.qm</file>\n")
            endif()
            add_custom_command(OUTPUT ${qm}
                COMMAND Qt5::lrelease -silent -nounfinished -removeidentical ${sources} -qm ${qm}
                DEPENDS ${sources}
                COMMENT "Compiling catalogue ${qm}"
                VERBATIM)
            list(APPEND outputs ${qm})
        endforeach()
    endforeach()
    set(qrc ${qm_dir}/translations.qrc)
    file(CONFIGURE OUTPUT ${qrc} CONTENT
"<RCC>
    <qresource prefix=\"/qm\">
${entries_qm}    </qresource>
    <qresource prefix=\"/update\">
${entries_update}    </qresource>
    <qresource prefix=\"/qt\">
${entries_qt}    </qresource>
</RCC>
")
    set_source_files_properties(${qrc} PROPERTIES SKIP_AUTORCC ON)
    qt5_add_resources(rcc_sources ${qrc})
    set_source_files_properties(${rcc_sources} PROPERTIES OBJECT_DEPENDS "${outputs}")
    target_sources(${target} PRIVATE ${rcc_sources} ${outputs})
endfunction()
