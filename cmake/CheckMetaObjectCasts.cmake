# Fails when findChild, findChildren or qobject_cast names a class of ours
# that has no meta-object of its own (no Q_OBJECT). Qt then tests objects
# against the nearest Qt base's meta-object and hands out every QLineEdit as
# a DBEdit, say: a cast to a type the object is not. ChildControls.h has
# the searches that check the dynamic type.
#   cmake -DROOT=<source dir> -P CheckMetaObjectCasts.cmake
cmake_policy(VERSION 3.25)
file(GLOB_RECURSE sources
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/unit/*.h ${ROOT}/unit/*.cpp
  ${ROOT}/Pelvar/*.h ${ROOT}/Pelvar/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
  ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)

# Our classes that do have a meta-object.
set(meta_classes "")
foreach(path IN LISTS sources)
  file(READ ${path} text)
  if(text MATCHES "Q_OBJECT")
    string(REGEX MATCHALL "class[ \t]+[A-Za-z_0-9]+[^;{]*{[ \t\r\n]*Q_OBJECT" found "${text}")
    foreach(decl IN LISTS found)
      string(REGEX REPLACE "^class[ \t]+([A-Za-z_0-9]+).*" "\\1" name "${decl}")
      list(APPEND meta_classes ${name})
    endforeach()
  endif()
endforeach()

set(faults "")
foreach(path IN LISTS sources)
  file(STRINGS ${path} lines REGEX "(findChild|findChildren|qobject_cast)<")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "(findChild|findChildren|qobject_cast)<[^>]*>" casts "${line}")
    foreach(cast IN LISTS casts)
      string(REGEX REPLACE "^[A-Za-z_]+<(const[ \t]+)?([A-Za-z_0-9:]+).*" "\\2" type "${cast}")
      # Qt's classes, a template's parameter, our classes with Q_OBJECT.
      if(type MATCHES "^Q[A-Z]" OR type MATCHES "^[A-Z]$" OR type IN_LIST meta_classes)
        continue()
      endif()
      file(RELATIVE_PATH rel ${ROOT} ${path})
      string(STRIP "${line}" line)
      string(APPEND faults "\n  ${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "findChild/findChildren/qobject_cast on a class without Q_OBJECT "
    "(use FindChildControl/FindChildControls or dynamic_cast):${faults}")
endif()
message(STATUS "Every findChild, findChildren and qobject_cast names a class with a meta-object")
