# Linking the engine that a build folder of this checkout has already made, instead of compiling it
# again (-DOVRA_PREBUILT_ENGINE=<build folder>, same build type and sanitizer; its libraries must
# be built). Every static library of the engine stays the target it is, with the same usage
# requirements (include paths, definitions, dependencies), so a program links ovra_engine exactly
# as it would otherwise; each one compiles only an empty source and brings the prebuilt archive.
# Used by the test ovra_outside_project, which checks the add_subdirectory interface in seconds.

set(OVRA_PREBUILT_ENGINE "" CACHE PATH "A build folder of this checkout whose engine libraries are linked instead of compiled")

# The static libraries made below dir, recursively.
function(ovra_collect_static_libraries dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            list(APPEND found ${t})
        endif()
    endforeach()
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        ovra_collect_static_libraries(${child} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Interface libraries that carry sources (the JUCE modules, which ovra_juce compiles) linked from
# target, recursively: their sources are in the prebuilt archives already.
function(ovra_drop_interface_sources target)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links interface)
        if(TARGET ${item})
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
                set(item ${aliased})
            endif()
            get_target_property(type ${item} TYPE)
            get_target_property(sources ${item} INTERFACE_SOURCES)
            if(type STREQUAL "INTERFACE_LIBRARY" AND sources)
                set_property(TARGET ${item} PROPERTY INTERFACE_SOURCES "")
                ovra_drop_interface_sources(${item})
            endif()
        endif()
    endforeach()
endfunction()

function(ovra_use_prebuilt_engine)
    if(OVRA_PREBUILT_ENGINE STREQUAL "")
        return()
    endif()
    if(OVRA_PCH OR OVRA_UNITY_BUILD)
        message(FATAL_ERROR "OVRA_PREBUILT_ENGINE needs -DOVRA_PCH=OFF -DOVRA_UNITY_BUILD=OFF (nothing is compiled)")
    endif()

    set(stub ${PROJECT_BINARY_DIR}/generated/PrebuiltEngineStub.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// The code of this library is the prebuilt archive it links.\n")

    ovra_collect_static_libraries(${PROJECT_SOURCE_DIR} libraries)
    foreach(lib IN LISTS libraries)
        get_target_property(dir ${lib} BINARY_DIR)
        file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${dir})
        set(archive ${OVRA_PREBUILT_ENGINE}/${rel}/${CMAKE_STATIC_LIBRARY_PREFIX}${lib}${CMAKE_STATIC_LIBRARY_SUFFIX})
        if(NOT EXISTS ${archive})
            message(FATAL_ERROR "${archive} is missing: build ${OVRA_PREBUILT_ENGINE} first")
        endif()

        set_property(TARGET ${lib} PROPERTY SOURCES ${stub})
        ovra_drop_interface_sources(${lib})
        # The archive comes first among what the library brings, ahead of the libraries it needs.
        get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
        if(NOT interface)
            set(interface)
        endif()
        set_property(TARGET ${lib} PROPERTY INTERFACE_LINK_LIBRARIES ${archive} ${interface})
    endforeach()
endfunction()
