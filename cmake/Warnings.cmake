# Warnings for every target of the project. CI turns them into errors.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
if(VARNOLT_WERROR)
  add_compile_options(-Werror)
endif()
