! flang's report of a failure its compiled code found, called as the compiled code calls it:
! a subscript out of range is the run-time's subscript error, anything else its generic error,
! each with the line and file passed; a statement the run-time refuses without a line.
program fatal
  use iso_c_binding, only: c_char, c_int, c_null_char
  implicit none
  interface
    subroutine report(message, source, line) bind(c, name='_FortranAReportFatalUserError')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: message(*), source(*)
      integer(c_int), value :: line
    end subroutine report
  end interface
  integer :: k
  read(*,*) k
  if (k == 1) call report('subscript 4 out of range'//c_null_char, '/src/where.f90'//c_null_char, 42)
  if (k == 2) call report('something else'//c_null_char, 'where.f90'//c_null_char, 43)
  ! A refusal flang names no line for.
  if (k == 3) fail image
  write(*,*) 'no report'
end program fatal
