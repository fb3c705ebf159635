! INTEGER(8) items through the bridges: list-directed and I/B/O/Z editing both ways, at the
! ends of the 64-bit range, and input past it.
program int8
  implicit none
  integer(8) :: k(4), m, n(3)
  integer :: ios
  k = [-huge(0_8) - 1_8, huge(0_8), 0_8, -2_8]
  write(*,*) k(1:2)
  write(*,*) k(3:4), 7
  write(*,'(1X,I21,I20,I19/1X,I3.0,I5,SP,I21)') k(1), k(1), k(1), k(3), k(4), k(2)
  write(*,'(1X,Z16,1X,Z17,1X,Z20.18)') k(4), k(1), 4294967296_8
  write(*,'(1X,O22,1X,O23)') k(4), k(1)
  write(*,'(1X,B64)') k(4)
  read(*,*) m, n
  write(*,*) m, n
  read(*,*,iostat=ios) m
  write(*,*) ios, m
  read(*,*,iostat=ios) m
  write(*,*) ios, m
  read(*,'(Z16,1X,O22,1X,B8)') n
  write(*,*) n
  read(*,'(I20)') m
  write(*,*) m
  read(*,'(Z17)',iostat=ios) m
  write(*,*) ios, m
end program int8
