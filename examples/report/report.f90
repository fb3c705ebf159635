! REPORT: a table of readings written with a format to report.txt, then a label built by an
! internal WRITE and two values read back from text by an internal READ, shown on the console.
program report
  implicit none
  character(len=6) :: names(4) = ['north ', 'south ', 'east  ', 'west  ']
  integer :: first(4) = [12, 30, 5, 0], second(4) = [7, 1, 250, 42]
  real(8) :: levels(4) = [1.5d0, -0.25d0, 1234.75d0, 0.375d0]
  character(len=11) :: text = '  2.75  -16'
  character(len=10) :: label
  real(8) :: scale
  integer :: i, shift

  open(4, file='report.txt', status='replace')
  write(4, '(A, T21, A)') 'Readings', 'page 1'
  write(4, '(''Name'', T11, ''A'', T16, ''B'', T22, ''Fixed'', T32, ''Exponent'', T42, ''General'')')
  do i = 1, 4
    write(4, '(A6, 2(1X, I4), 2X, F8.3, 2X, E11.4, 2X, G10.3)') names(i), first(i), second(i), &
        levels(i), levels(i), levels(i)
  end do
  write(4, '(A, 4(1X, I3.3))') 'Firsts:', first
  write(4, '(''Seconds:'', 2(1X, I3))') second
  close(4)

  write(label, '(A, I2.2)') 'GROUP-', 4
  read(text, '(F6.0, I5)') scale, shift
  write(*, '(1X, A, F8.2, I5)') label, scale * shift, shift
end program report
