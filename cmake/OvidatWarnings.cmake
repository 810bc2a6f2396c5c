# Warning flags shared by every target of the project.
add_library(ovidat_warnings INTERFACE)
target_compile_options(ovidat_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2)
if(OVIDAT_WERROR)
  target_compile_options(ovidat_warnings INTERFACE -Werror)
endif()
if(OVIDAT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
