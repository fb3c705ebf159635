! Unformatted files through the bridge: a sequential file and a direct file written with
! items of every kind, whole arrays and sections, records out of order, read back; then
! the statuses of transfers the units cannot take, taken with IOSTAT=.
program unformatted
  implicit none
  integer(1) :: i1, j1
  integer(2) :: i2, j2
  integer(4) :: i4, j4, a(6), b(6), ios, k
  integer(8) :: i8, j8
  real(4) :: r4, s4
  real(8) :: r8, s8
  complex(4) :: c4, d4
  complex(8) :: c8, d8
  logical(1) :: l1, m1
  logical(2) :: l2, m2
  logical(4) :: l4, m4
  character(len=5) :: t, u

  i1 = -2
  i2 = 258
  i4 = 16909060
  i8 = -1
  r4 = 1.5
  r8 = -0.1d0
  c4 = (1.0, -2.0)
  c8 = (0.5d0, 4.0d0)
  l1 = .true.
  l2 = .false.
  l4 = .true.
  t = 'ab cd'
  a = [(k, k = 1, 6)]
  b = 0

  open(3, file='seq.dat', form='unformatted', status='replace')
  write(3) i1, i2, i4, i8
  write(3) r4, r8, c4, c8
  write(3) l1, l2, l4, t
  write(3) a(1:6:2), a(2:3)
  close(3)
  open(3, file='seq.dat', form='unformatted', status='old')
  read(3) j1, j2, j4, j8
  read(3) s4, s8, d4, d8
  read(3) m1, m2, m4, u
  read(3) b(6:2:-1)
  read(3, iostat=ios) k
  close(3)
  write(*,*) j1, j2, j4, j8 == i8
  write(*,*) s4 == r4, s8 == r8, d4 == c4, d8 == c8
  write(*,*) m1, m2, m4
  write(*,'(1X,A)') u
  write(*,*) b
  write(*,*) ios

  open(4, file='dir.dat', access='direct', recl=8, status='replace')
  write(4, rec=3) i4, r4
  write(4, rec=1) i2
  write(4, rec=2) 'xyz'
  write(4, rec=4, iostat=ios) a
  write(*,*) ios
  read(4, rec=3) j4, s4
  read(4, rec=1) j2, k
  write(*,*) j4, s4 == r4, j2, k
  read(4, rec=2, iostat=ios) b
  write(*,*) ios
  read(4, rec=9, iostat=ios) k
  write(*,*) ios
  close(4)

  open(5, file='text.dat', status='replace')
  write(5, iostat=ios) k
  write(*,*) ios
  close(5)
  open(7, file='records.dat', form='unformatted', status='old')
  read(7, iostat=ios) k
  write(*,*) ios
  close(7)
end program unformatted
