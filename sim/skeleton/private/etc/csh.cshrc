# System-wide .cshrc file for csh(1) and tcsh(1).

if ($?prompt) then
	set prompt = "[%m:%c3] %n%# "
	# tcsh 6.24 prints "%#" as ">" for a user unless told otherwise.
	set promptchars = "%#"
endif
