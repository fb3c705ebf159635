! Statements whose parameter blocks the layout test reads field by field: each specifier
! holds a value no other field holds.
program layout_probe
  implicit none
  integer :: ios, n
  integer(8) :: sz
  character(len=23) :: msg
  character(len=7) :: line
  character(len=5) :: table(3)
  n = 0
  open(41, file='probe.dat', status='NEW', access='SEQUENTIAL', form='FORMATTED', &
       recl=77, blank='ZERO', position='APPEND', action='WRITE', delim='QUOTE', pad='NO', &
       iostat=ios, err=10, iomsg=msg)
  write(42, '(I9)', rec=123456789012_8, iostat=ios, iomsg=msg) n
  read(43, '(A3)', advance='NO', size=sz, eor=10, end=10) line
  write(line, *) n
  read(table, '(A)') line
  close(44, status='DELETE', iostat=ios, err=10)
10 continue
end program layout_probe
