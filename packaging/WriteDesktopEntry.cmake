# Run at install time: writes the desktop entry with Exec naming MORVEL_DESKTOP_PROGRAM.
# In: MORVEL_DESKTOP_TEMPLATE, MORVEL_DESKTOP_PROGRAM (absolute path), MORVEL_DESKTOP_FILE (where to write).

# Exec quoting: inside double quotes, " ` $ and \ take a backslash; then the value's own string escaping
# doubles every backslash, and % is doubled so it is no field code.
set(quoted "${MORVEL_DESKTOP_PROGRAM}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(MORVEL_DESKTOP_EXEC "\"${quoted}\"")

# TryExec is a plain string value: only its backslashes are escaped.
string(REPLACE "\\" "\\\\" MORVEL_DESKTOP_TRYEXEC "${MORVEL_DESKTOP_PROGRAM}")

file(READ "${MORVEL_DESKTOP_TEMPLATE}" entry)
string(CONFIGURE "${entry}" entry @ONLY)
message(STATUS "Installing: ${MORVEL_DESKTOP_FILE}")
get_filename_component(folder "${MORVEL_DESKTOP_FILE}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${MORVEL_DESKTOP_FILE}" "${entry}")
file(CHMOD "${MORVEL_DESKTOP_FILE}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
